#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ipc/page_bridge.hpp"

// The same page and the same command bridge over HTTP on 127.0.0.1, for
// browser tests: assets as the window serves them, POST /ipc/invoke for
// commands and Server-Sent Events on /ipc/events. Every request must carry
// the per-run token (as the cookie that opening "/?vt=TOKEN" sets).
namespace vantrel::ipc {

class HttpHost {
public:
    // Binds 127.0.0.1 on a free port and starts serving on threads of its own.
    explicit HttpHost(IpcBridge& bridge);
    ~HttpHost();
    HttpHost(const HttpHost&) = delete;
    HttpHost& operator=(const HttpHost&) = delete;

    std::uint16_t port() const;
    const std::string& token() const;
    // "http://127.0.0.1:PORT/?vt=TOKEN": opening it authorises the browser.
    std::string entry_url() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel::ipc
