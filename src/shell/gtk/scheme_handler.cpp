#include "shell/gtk/scheme_handler.hpp"

#include <cstring>
#include <string>

#include "rt/catch_all.hpp"

namespace vh::shell::gtk {

namespace {

struct SchemeData {
    std::shared_ptr<const AssetSource> source;
};

// GBytes over the asset's shared bytes, kept alive until WebKit lets go of them.
GBytes* bytes_of(const std::shared_ptr<const std::string>& bytes) {
    auto* keep = new std::shared_ptr<const std::string>(bytes);
    return g_bytes_new_with_free_func(
        bytes->data(), bytes->size(),
        [](gpointer data) { delete static_cast<std::shared_ptr<const std::string>*>(data); },
        keep);
}

void answer(WebKitURISchemeRequest* request, GBytes* bytes, const char* mime_type, int status) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, mime_type);
    // The type also goes in as a header, so that fetch() sees it in Content-Type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime_type);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status),
                                          status == 200 ? "OK" : "Not Found");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
    const auto* scheme = static_cast<const SchemeData*>(data);
    auto serve = [&] {
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        const char* path = webkit_uri_scheme_request_get_path(request);
        std::optional<ServedAsset> asset;
        if (uri != nullptr && path != nullptr &&
            std::strncmp(uri, kPageOrigin, std::strlen(kPageOrigin)) == 0) {
            asset = scheme->source->find(path);
        }
        if (asset) {
            answer(request, bytes_of(asset->bytes), asset->mime_type.c_str(), 200);
        } else {
            static const char kMissing[] = "not found";
            answer(request, g_bytes_new_static(kMissing, sizeof kMissing - 1),
                   "text/plain; charset=utf-8", 404);
        }
    };
    rt::run_guarded(serve);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, std::shared_ptr<const AssetSource> source) {
    auto* data = new SchemeData{std::move(source)};
    webkit_web_context_register_uri_scheme(
        context, kScheme, &handle, data,
        [](gpointer owned) { delete static_cast<SchemeData*>(owned); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace vh::shell::gtk
