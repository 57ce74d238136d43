// Asks the program's window thread a question over the session bus back to
// back for SECONDS: the playback status of its media controls, which the
// program answers on the thread that runs its windows. A call that waits
// long waited for that thread, so the longest answer is the longest the
// window thread was held. Prints one line:
//
//   answers <n> longest <ms> over100 <n> floor <ms>
//
//   bench_window_thread_meter SECONDS
//
// Exit status 1 when a call fails (the program is gone or never answered).
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bench_window_thread_meter SECONDS\n");
    return 64;
  }
  const gint64 seconds = atoi(argv[1]);
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) {
    fprintf(stderr, "meter: %s\n", error->message);
    return 1;
  }
  const gint64 end = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  gint64 longest = 0, floor = G_MAXINT64;
  unsigned answers = 0, over = 0;
  while (g_get_monotonic_time() < end) {
    const gint64 t0 = g_get_monotonic_time();
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.mpris.MediaPlayer2.velmo", "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.mpris.MediaPlayer2.Player", "PlaybackStatus"), NULL, G_DBUS_CALL_FLAGS_NONE, 30000,
        NULL, &error);
    if (!reply) {
      fprintf(stderr, "meter: %s\n", error->message);
      return 1;
    }
    g_variant_unref(reply);
    const gint64 us = g_get_monotonic_time() - t0;
    if (us > longest) longest = us;
    if (us < floor) floor = us;
    if (us > 100 * 1000) ++over;
    ++answers;
  }
  printf("answers %u longest %.1f over100 %u floor %.2f\n", answers, longest / 1000.0, over, floor / 1000.0);
  return 0;
}
