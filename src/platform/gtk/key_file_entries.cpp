/*
 * Finds the program that a desktop entry starts: TryExec if it is set and not empty, else the
 * first word of Exec.
 */
#include "platform/gtk/key_file_entries.hpp"

#include <glib.h>

namespace velmo::platform::gtk {

namespace {

constexpr const char* kEntryGroup = "Desktop Entry";

}  // namespace

std::optional<std::string> KeyFileEntries::program_of(const std::filesystem::path& entry) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (!g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  g_autofree gchar* try_exec = g_key_file_get_string(file, kEntryGroup, "TryExec", nullptr);
  if (try_exec && *try_exec) return std::string(try_exec);
  g_autofree gchar* exec = g_key_file_get_string(file, kEntryGroup, "Exec", nullptr);
  if (!exec) return std::nullopt;
  g_auto(GStrv) words = nullptr;
  // Splitting by shell rules keeps a quoted path whole: "/opt/my app/run" %U gives /opt/my
  // app/run. Unbalanced quotes or an empty first word give no program.
  if (!g_shell_parse_argv(exec, nullptr, &words, nullptr) || !words[0] || !*words[0]) return std::nullopt;
  return std::string(words[0]);
}

}  // namespace velmo::platform::gtk
