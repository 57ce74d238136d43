// The yardstick the program is measured against: one GTK window holding one
// WebKitGTK view set up like the program's own views (no hardware
// acceleration, autoplay allowed), and nothing else.
//
//   bench_bare_view TITLE                    about:blank; prints "loaded <epoch ms>"
//   bench_bare_view TITLE blink              a page whose one line of time text is
//                                            hidden and shown once a second, as a
//                                            paused player's time blinks
//   bench_bare_view TITLE audio SONG         a page with one <audio> playing SONG
//   bench_bare_view TITLE analyser SONG      the same plus one 76x16 canvas drawn
//                                            at 152x32 showing an AnalyserNode's
//                                            bars, redrawn every animation frame
//
// A playing page prints "playing <epoch ms>" once its song plays. Closing the
// window ends it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdbool.h>
#include <stdio.h>
#include <string.h>

// The text is switched by a class on the body, as the player switches its
// paused time; the page prints "loaded" like about:blank.
static const char* kBlinkPage =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title>"
    "<style>#time { position: absolute; left: 39px; top: 26px; font: 13px monospace; }"
    " .off #time { opacity: 0; }</style></head><body>"
    "<div id=time>12:34</div>"
    "<script>setInterval(() => document.body.classList.toggle('off'), 1000);</script>"
    "</body></html>";

static const char* kAudioPage =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title></head><body>"
    "<audio id=song loop></audio>"
    "<script>"
    "const song = document.getElementById('song');"
    "song.addEventListener('playing', () => { document.title = 'playing'; }, { once: true });"
    "song.src = SONG_URI;"
    "song.play();"
    "</script></body></html>";

// The bars are drawn as the player's main window draws its own: 19 bars of
// three pixels and a gap, each the mean of its share of the spectrum.
static const char* kAnalyserPage =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title>"
    "<style>canvas { width: 152px; height: 32px; image-rendering: pixelated; }</style></head><body>"
    "<canvas id=bars width=76 height=16></canvas><audio id=song loop></audio>"
    "<script>"
    "const song = document.getElementById('song');"
    "const canvas = document.getElementById('bars');"
    "const g = canvas.getContext('2d');"
    "const audio = new AudioContext();"
    "const analyser = audio.createAnalyser();"
    "analyser.fftSize = 2048;"
    "audio.createMediaElementSource(song).connect(analyser);"
    "analyser.connect(audio.destination);"
    "const bins = new Uint8Array(analyser.frequencyBinCount);"
    "const draw = () => {"
    "  analyser.getByteFrequencyData(bins);"
    "  g.fillStyle = '#000'; g.fillRect(0, 0, 76, 16);"
    "  g.fillStyle = '#0c0';"
    "  const per = Math.floor(bins.length / 19);"
    "  for (let i = 0; i < 19; i++) {"
    "    let sum = 0; for (let j = 0; j < per; j++) sum += bins[i * per + j];"
    "    const h = Math.round(sum / per / 255 * 16);"
    "    g.fillRect(i * 4, 16 - h, 3, h);"
    "  }"
    "  requestAnimationFrame(draw);"
    "};"
    "song.addEventListener('playing', () => { audio.resume(); document.title = 'playing'; }, { once: true });"
    "song.src = SONG_URI;"
    "song.play();"
    "requestAnimationFrame(draw);"
    "</script></body></html>";

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("loaded %.3f\n", g_get_real_time() / 1000.0);
  fflush(stdout);
}

static void on_title(WebKitWebView* view, GParamSpec* spec, gpointer data) {
  (void)spec;
  (void)data;
  const char* title = webkit_web_view_get_title(view);
  if (!title || strcmp(title, "playing") != 0) return;
  printf("playing %.3f\n", g_get_real_time() / 1000.0);
  fflush(stdout);
}

// The page template with SONG_URI replaced by the song's file address as a
// JavaScript string (an address that would need escaping there is refused).
static char* page_for(const char* page, const char* song) {
  g_autofree char* uri = g_filename_to_uri(song, NULL, NULL);
  if (!uri || strpbrk(uri, "'\\")) return NULL;
  g_autofree char* quoted = g_strdup_printf("'%s'", uri);
  g_auto(GStrv) parts = g_strsplit(page, "SONG_URI", -1);
  return g_strjoinv(quoted, parts);
}

int main(int argc, char** argv) {
  const char* kind = argc > 2 ? argv[2] : "blank";
  const bool blink = strcmp(kind, "blink") == 0;
  const char* template = strcmp(kind, "audio") == 0 ? kAudioPage : strcmp(kind, "analyser") == 0 ? kAnalyserPage : NULL;
  if (template && argc < 4) {
    fprintf(stderr, "usage: bench_bare_view TITLE [blink | audio SONG | analyser SONG]\n");
    return 64;
  }
  // The playing and blinking pages stand for the program's playback and
  // idle, which draw in software without WebKit's DMA-BUF renderer; the
  // blank page stays the start-up yardstick it always was.
  if (template || blink) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "bare WebKit view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 760);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  g_autoptr(WebKitWebsitePolicies) policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, NULL);
  GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "website-policies", policies, NULL);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  // The song is a local file; the analyser may read it only as the page's own.
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, TRUE);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  if (template) {
    g_autofree char* html = page_for(template, argv[3]);
    if (!html) {
      fprintf(stderr, "bench_bare_view: %s is no file path the page can name\n", argv[3]);
      return 64;
    }
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "file:///");
  } else if (blink) {
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kBlinkPage, "file:///");
  } else {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
