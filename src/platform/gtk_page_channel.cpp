// The page's message channel: calls from our own page's top frame go to the
// bridge and are answered on the main thread; events go back as callbacks.

#include <nlohmann/json.hpp>

#include <string>

#include "ipc/args.hpp"
#include "platform/gtk_host.hpp"

namespace vantrel::platform::gtk {

WebViewPage::WebViewPage(WebKitWebView* view) : view_(view) { g_object_ref(view_); }

WebViewPage::~WebViewPage() {
    // The last reference may be dropped on a worker thread.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, +[](gpointer v) -> gboolean {
        g_object_unref(v);
        return G_SOURCE_REMOVE;
    }, view_, nullptr);
}

bool WebViewPage::local_origin() const { return is_own_page(webkit_web_view_get_uri(view_)); }

void WebViewPage::deliver(std::uint32_t handler, std::string_view event, std::uint32_t event_id,
                          std::string_view payload_json) {
    std::string script = "window.__VANTREL_IPC__&&window.__VANTREL_IPC__.runCallback(" + std::to_string(handler) +
                         ",{event:" + nlohmann::json(std::string(event)).dump() + ",id:" +
                         std::to_string(event_id) + ",payload:" + std::string(payload_json) + "})";
    struct Job {
        std::weak_ptr<WebViewPage> page;
        std::string script;
    };
    auto* job = new Job{weak_from_this(), std::move(script)};
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            auto* j = static_cast<Job*>(data);
            if (auto page = j->page.lock(); page && page->current)
                webkit_web_view_evaluate_javascript(page->view_, j->script.c_str(), -1, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr);
            return G_SOURCE_REMOVE;
        },
        job, +[](gpointer data) { delete static_cast<Job*>(data); });
}

void Host::new_page() {
    if (page) {
        page->current = false;
        bridge->forget_page(page.get());
    }
    page = std::make_shared<WebViewPage>(view);
    page->set_self(page);
}

// A page call: {cmd, args} from the page's bridge. Answered from the main
// thread whenever the command finishes, with the reply's JSON text or an
// error whose message is the command's error text.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* host = static_cast<Host*>(data);
    webkit_script_message_reply_ref(reply);
    JSCContext* js = jsc_value_get_context(value);
    g_object_ref(js);
    auto answer = [reply, js](bool ok, std::string text) {
        struct Job {
            WebKitScriptMessageReply* reply;
            JSCContext* js;
            bool ok;
            std::string text;
        };
        auto* job = new Job{reply, js, ok, std::move(text)};
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            +[](gpointer d) -> gboolean {
                auto* j = static_cast<Job*>(d);
                if (j->ok) {
                    // From bytes of a known length: the page's string is made straight from the
                    // text. jsc_value_new_string, given the same text as a C string, takes about
                    // seven times as long (20 ms for a 3 MB list), on the main loop.
                    auto* text = new std::string(std::move(j->text));
                    GBytes* bytes = g_bytes_new_with_free_func(
                        text->data(), text->size(), +[](gpointer t) { delete static_cast<std::string*>(t); }, text);
                    JSCValue* result = jsc_value_new_string_from_bytes(j->js, bytes);
                    g_bytes_unref(bytes);
                    webkit_script_message_reply_return_value(j->reply, result);
                    g_object_unref(result);
                } else {
                    webkit_script_message_reply_return_error_message(j->reply, j->text.c_str());
                }
                return G_SOURCE_REMOVE;
            },
            job, +[](gpointer d) {
                auto* j = static_cast<Job*>(d);
                webkit_script_message_reply_unref(j->reply);
                g_object_unref(j->js);
                delete j;
            });
    };

    // Only our own page may reach the back end.
    if (!is_own_page(webkit_web_view_get_uri(host->view)) || !host->page || !from_own_frame(value)) {
        answer(false, "Command not allowed from this page");
        return TRUE;
    }
    char* text = jsc_value_to_json(value, 0);
    auto message = ipc::parse_call_envelope(text ? text : "", /*objects_only=*/true);
    g_free(text);
    if (!message) {
        answer(false, message.error().too_deep ? ipc::too_deep_call_text() : "invalid invoke message");
        return TRUE;
    }
    host->bridge->handle(host->page, message->cmd, std::move(message->args_json), answer);
    return TRUE;
}

}  // namespace vantrel::platform::gtk
