#include "platform/gtk/page_scheme.hpp"

#include <memory>
#include <string>

#include "platform/gtk/owned.hpp"
#include "util/file_types.hpp"

namespace velmo::platform::gtk {

namespace {

// Files at least this big are decompressed off the main thread.
constexpr size_t kDecodeInThreadFrom = 128 * 1024;

struct Served {
  std::shared_ptr<const pages::Bytes> bytes;
  std::string content_type;
};

void finish(WebKitURISchemeRequest* request, const Served& served) {
  // The GBytes keeps the decoded file alive for as long as WebKit reads it.
  using Keep = std::shared_ptr<const pages::Bytes>;
  auto keep = std::make_unique<Keep>(served.bytes);
  const auto* data = (*keep)->data();
  const auto size = (*keep)->size();
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(data, size, destroy_given<Keep>, give_away(std::move(keep)));
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, served.content_type.c_str());
  // The page's own fetch reads the type from the headers, which the call
  // above leaves empty for a scheme of our own.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_error(WebKitURISchemeRequest* request, const std::string& why) {
  g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, why.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
}

struct Job {
  const pages::PageAssets* assets;
  const pages::AssetEntry* entry;
};

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* assets = static_cast<const pages::PageAssets*>(user_data);
  const pages::AssetEntry* entry = assets->resolve(webkit_uri_scheme_request_get_path(request));
  if (!entry) return finish_error(request, "the page is missing from the program");
  if (entry->raw_size < kDecodeInThreadFrom) {
    auto bytes = assets->contents(*entry);
    if (!bytes) return finish_error(request, bytes.error());
    return finish(request, {*bytes, std::string(page_content_type(entry->path))});
  }
  // The player's bundle takes tens of milliseconds to decompress: do it on a
  // worker and answer from the main loop when it is done.
  g_autoptr(GTask) task = g_task_new(request, nullptr, [](GObject* source, GAsyncResult* result, gpointer) {
    auto* req = WEBKIT_URI_SCHEME_REQUEST(source);
    g_autoptr(GError) error = nullptr;
    if (auto served = take_back<Served>(g_task_propagate_pointer(G_TASK(result), &error)))
      finish(req, *served);
    else
      finish_error(req, error ? error->message : "the page could not be read");
  }, nullptr);
  g_task_set_task_data(task, give_away(std::make_unique<Job>(assets, entry)), destroy_given<Job>);
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    const auto* job = static_cast<const Job*>(data);
    auto bytes = job->assets->contents(*job->entry);
    if (!bytes) {
      g_task_return_new_error(t, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", bytes.error().c_str());
      return;
    }
    auto served = std::make_unique<Served>(*bytes, std::string(page_content_type(job->entry->path)));
    g_task_return_pointer(t, give_away(std::move(served)), destroy_given<Served>);
  });
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const pages::PageAssets& assets) {
  webkit_web_context_register_uri_scheme(context, "vel", on_request, const_cast<pages::PageAssets*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "vel");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "vel");
}

}  // namespace velmo::platform::gtk
