// One HTTP GET on a worker thread, for the level selection's connectivity
// check. The main thread polls done() once a frame and then reads ok().
//
// Only plain http:// addresses are fetched (POSIX sockets, no TLS library);
// an https:// or otherwise unsupported address reports false at once. The
// request counts as successful when a status line arrives and its status is
// below 400; a refused connection, a name that does not resolve, a timeout or
// an error status count as failed.
#pragma once
#include <atomic>
#include <memory>
#include <string>

namespace furrow {

class ConnectivityProbe {
 public:
  // Starts the request; the worker keeps the probe alive until it finishes.
  static std::shared_ptr<ConnectivityProbe> start(const std::string& url, double timeoutSeconds = 5.0);

  bool done() const { return done_.load(std::memory_order_acquire); }
  bool ok() const { return ok_.load(std::memory_order_acquire); }

  // The blocking request itself (used by the worker; tests may call it too).
  static bool fetch(const std::string& url, double timeoutSeconds);

  struct Url {
    std::string host, port = "80", path = "/";
  };
  // Splits "http://host[:port][/path]"; false for anything else.
  static bool parseHttpUrl(const std::string& url, Url& out);

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> ok_{false};
};

}  // namespace furrow
