#include "platform/gtk/bridge.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "main/app_config.hpp"
#include "platform/gtk/owned.hpp"
#include "main/permissions.hpp"
#include "main/reply_envelope.hpp"
#include "util/json.hpp"

namespace velmo::platform::gtk {

namespace {

const char* const kShimTemplate =
#include "platform/gtk/shim.js.inc"
    ;

std::string shim_source() {
  std::string s = kShimTemplate;
  auto put = [&](std::string_view marker, std::string_view value) {
    s.replace(s.find(marker), marker.size(), nlohmann::json(std::string(value)).dump());
  };
  put("@VERSION@", main::identity().version);
  put("@IDENTIFIER@", main::identity().identifier);
  return s;
}

bool served_by_us(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!uri) return false;
  std::string_view u(uri);
  return u.starts_with(main::kPageOrigin) && u.size() > main::kPageOrigin.size() &&
         u[main::kPageOrigin.size()] == '/';
}

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using OwnedReply = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

// A pending reply, completed once on the main thread.
struct Pending {
  OwnedReply reply;
  Owned<JSCContext> context;
  command::CommandResult result;
};

gboolean complete_on_main(gpointer data) {
  const auto p = take_back<Pending>(data);
  const std::string envelope = main::reply_envelope(std::move(p->result));
  const auto value = adopt(jsc_value_new_string(p->context.get(), envelope.c_str()));
  webkit_script_message_reply_return_value(p->reply.get(), value.get());
  return G_SOURCE_REMOVE;
}

main::Responder responder_for(WebKitScriptMessageReply* reply, JSCValue* message) {
  // Completes exactly once: the first call takes the reply and its context.
  auto state = std::make_shared<Pending>(OwnedReply(webkit_script_message_reply_ref(reply)),
                                         adopt(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))),
                                         command::CommandResult{});
  return [state](command::CommandResult result) {
    if (!state->reply) return;
    auto pending = std::make_unique<Pending>(std::move(state->reply), std::move(state->context), std::move(result));
    g_main_context_invoke(nullptr, complete_on_main, give_away(std::move(pending)));
  };
}

// The string at `index` in full ("" when it is no string), or nullopt when it
// holds an unpaired surrogate. jsc_value_to_string converts to UTF-8 only up
// to a lone surrogate (and a C string ends at a NUL), so a name or text would
// silently lose its tail. The value's JSON form, made by the message's own
// script context (not the page's), writes both as \u escapes, and the strict
// JSON reader decodes them: it refuses an unpaired surrogate escape and keeps
// a NUL. This holds whatever the page posted, with or without the shim.
std::optional<std::string> text_through_json(JSCValue* v) {
  const OwnedText literal(jsc_value_to_json(v, 0));
  auto text = nlohmann::json::parse(literal ? literal.get() : "", nullptr, false);
  if (!text.is_string()) return std::nullopt;
  return text.get<std::string>();
}

// The UTF-16 code units `utf8` stands for: one for each sequence, two for a
// four-byte one (a surrogate pair).
size_t utf16_units(std::string_view utf8) {
  size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// The string at `index` in full ("" when it is no string), or nullopt when it
// holds an unpaired surrogate. The direct UTF-8 conversion is taken when it
// kept every code unit: a settings save of megabytes would otherwise hold
// the window thread while its JSON form is written and read again. When it
// stopped short (at a lone surrogate), the JSON form decides.
std::optional<std::string> property_text(JSCValue* array, guint index) {
  const auto v = adopt(jsc_value_object_get_property_at_index(array, index));
  if (!jsc_value_is_string(v.get())) return std::string();
  const auto length = adopt(jsc_value_object_get_property(v.get(), "length"));
  g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(v.get());
  gsize size = 0;
  const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
  std::string_view direct(data ? data : "", data ? size : 0);
  if (jsc_value_is_number(length.get()) && double(utf16_units(direct)) == jsc_value_to_double(length.get()))
    return std::string(direct);
  return text_through_json(v.get());
}

bool property_bool(JSCValue* array, guint index) {
  const auto v = adopt(jsc_value_object_get_property_at_index(array, index));
  return jsc_value_is_boolean(v.get()) && jsc_value_to_boolean(v.get());
}

}  // namespace

struct Bridge::Sender {
  Bridge* bridge;
  std::string label;
  WebKitWebView* view;  // weak: the sender lives as long as the view's content manager
};

// The window whose page went, for the dispatcher: one per view, shared by
// its two signals.
struct Bridge::PageWatch {
  Bridge* bridge;
  std::string label;
};

void Bridge::page_gone(const PageWatch& watch) { watch.bridge->dispatcher_.page_gone(watch.label); }

void Bridge::install(WebKitWebView* view, const std::string& label) {
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(view);
  std::vector<std::string> all{shim_source()};
  all.insert(all.end(), scripts_.begin(), scripts_.end());
  for (const std::string& source : all) {
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "vel", nullptr);
  g_signal_connect_data(ucm, "script-message-with-reply-received::vel", G_CALLBACK(on_message),
                        give_away(std::make_unique<Sender>(this, label, view)), destroy_given_with_closure<Sender>,
                        GConnectFlags(0));
  // A page that was replaced or whose web process ended never finishes what
  // it began; a committed load is the point after which every message comes
  // from the new page.
  auto* watch = new PageWatch{this, label};
  g_object_set_data_full(G_OBJECT(view), "velmo-page-gone", watch,
                         [](gpointer p) { delete static_cast<PageWatch*>(p); });
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_COMMITTED) page_gone(*static_cast<PageWatch*>(data));
                   }),
                   watch);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                     page_gone(*static_cast<PageWatch*>(data));
                   }),
                   watch);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* sender = static_cast<Sender*>(data);
  sender->bridge->handle(*sender, message, reply);
  return TRUE;
}

void Bridge::handle(const Sender& sender, JSCValue* message, WebKitScriptMessageReply* reply) {
  auto respond = responder_for(reply, message);
  if (!jsc_value_is_array(message)) return respond(fail("invalid command message"));
  const auto name = property_text(message, 0);
  if (!name) return respond(fail("command name holds an unpaired surrogate"));

  // Pages from anywhere but our own asset table get nothing.
  if (!served_by_us(sender.view)) return respond(fail(fmt::format("Command {} not allowed by ACL", *name)));

  auto args_text = property_text(message, 1);
  if (!args_text)
    return respond(
        fail(fmt::format("invalid args for command `{}`: the argument text holds an unpaired surrogate", *name)));
  main::Call call{*name, std::move(*args_text), property_bool(message, 2), sender.label};

  if (main::is_framework_command(call.name)) {
    if (!main::framework_command_allowed(call.name, sender.label, true))
      return respond(fail(fmt::format("Command {} not allowed by ACL", call.name)));
    return respond(framework_command(call.name, call.args_text));
  }
  if (!dispatcher_.dispatch(std::move(call), respond)) respond(fail(fmt::format("Command {} not found", *name)));
}

command::CommandResult Bridge::framework_command(const std::string& name, const std::string& args_text) {
  const auto read = command::read_arguments_text(name, args_text);
  if (!read) return std::unexpected(read.error());
  const nlohmann::json& args = *read;
  auto text_arg = [&](const char* key) -> std::string {
    auto it = args.is_object() ? args.find(key) : args.end();
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (name == "plugin:event|listen" || name == "plugin:event|unlisten") return command::answer_null();
  if (name == "plugin:event|emit" || name == "plugin:event|emit_to") {
    const std::string event = text_arg("event");
    if (event.empty()) return fail("invalid args `event` for command `emit`: missing event name");
    auto payload = args.is_object() && args.contains("payload") ? args["payload"] : nlohmann::json();
    events_.emit_to_all(event, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return command::answer_null();
  }
  if (name == "plugin:app|version") return command::answer(Json(main::identity().version));
  if (name == "plugin:app|identifier") return command::answer(Json(main::identity().identifier));
  if (name == "plugin:app|name") return command::answer(Json(main::identity().product_name));
  return fail(fmt::format("Command {} not found", name));
}

std::string Bridge::event_script(std::string_view event, std::string_view payload_json) {
  return fmt::format("window.__vel && window.__vel.deliver({}, {});", to_json_text(Json(std::string(event))),
                     payload_json);
}

}  // namespace velmo::platform::gtk
