/*
 * Checks whether a plain HTTP address answers, without blocking the caller. start() rejects
 * addresses that parseHttpUrl() cannot split, then hands the rest to a detached thread that runs
 * fetch(). That call resolves the host, connects, sends a GET and judges the reply by its status
 * line alone. The result travels back through two atomics, ok_ and done_, and means something only
 * once done_ is true.
 */
#include "game/frontend/ConnectivityProbe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <thread>

namespace furrow {

bool ConnectivityProbe::parseHttpUrl(const std::string& url, Url& out) {
  const std::string scheme = "http://";
  if (url.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  std::string rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  // Without a slash the path becomes "/", and the substr above, given npos, has already taken the
  // whole rest as host and port.
  out.path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (hostPort.empty()) return false;
  std::string portPart;
  if (hostPort[0] == '[') {  // [v6 address]:port
    size_t close = hostPort.find(']');
    if (close == std::string::npos) return false;
    out.host = hostPort.substr(1, close - 1);
    std::string after = hostPort.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      portPart = after.substr(1);
      if (portPart.empty()) return false;
    }
  } else {
    size_t colon = hostPort.rfind(':');
    out.host = hostPort.substr(0, colon);
    if (colon != std::string::npos) {
      portPart = hostPort.substr(colon + 1);
      if (portPart.empty()) return false;
    }
  }
  // With no port given, out.port keeps what the caller passed in, "80" in a fresh Url.
  if (!portPart.empty()) {
    // Five digits at most keep stoi from overflowing; 99999 still gets through here and fails the
    // range check.
    if (portPart.size() > 5) return false;
    for (char c : portPart)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (std::stoi(portPart) > 65535) return false;
    out.port = portPart;
  }
  if (out.host.empty()) return false;
  for (char c : out.host + out.path)
    if (c == '\r' || c == '\n' || c == ' ') return false;  // nothing that could split the request
  return true;
}

bool ConnectivityProbe::fetch(const std::string& url, double timeoutSeconds) {
  Url u;
  if (!parseHttpUrl(url, u)) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(u.host.c_str(), u.port.c_str(), &hints, &res) != 0 || !res) return false;
  timeval tv{};
  // Whole seconds and the remainder are stored apart: 2.5 becomes 2 s and 500000 us.
  tv.tv_sec = static_cast<time_t>(timeoutSeconds);
  tv.tv_usec = static_cast<suseconds_t>((timeoutSeconds - static_cast<double>(tv.tv_sec)) * 1e6);
  int fd = -1;
  for (addrinfo* a = res; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // On Linux the send timeout also bounds connect().
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    ::close(fd);
    // Resetting fd marks this address as failed, so after the last one the check below sees -1 and
    // not a closed descriptor.
    fd = -1;
  }
  freeaddrinfo(res);
  if (fd < 0) return false;

  // Parsing stripped the brackets of a v6 address, and the Host header needs them back: "::1" with
  // port 8080 gives "[::1]:8080".
  std::string host = u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host;
  if (u.port != "80") host += ":" + u.port;
  std::string req = "GET " + u.path + " HTTP/1.1\r\nHost: " + host +
                    "\r\nUser-Agent: furrow-connectivity-check\r\nAccept: */*\r\nConnection: close\r\n\r\n";
  size_t sent = 0;
  while (sent < req.size()) {
    // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the peer into an error return, where SIGPIPE would end the process.
    ssize_t n = ::send(fd, req.data() + sent, req.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  // The status line is all that is needed: "HTTP/1.x NNN ...".
  std::string head;
  char buf[512];
  // The status line may arrive in pieces. The size limit stops a server that never ends its line.
  while (head.find("\r\n") == std::string::npos && head.size() < 4096) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (head.rfind("HTTP/", 0) != 0) return false;
  size_t sp = head.find(' ');
  // Three characters must follow the space: in "HTTP/1.1 204" sp is 8, and 12 characters are just
  // enough.
  if (sp == std::string::npos || sp + 4 > head.size()) return false;
  int status = 0;
  for (size_t i = sp + 1; i < sp + 4; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(head[i]))) return false;
    status = status * 10 + (head[i] - '0');
  }
  // Redirects count as success, so 301 passes and 404 does not.
  return status >= 100 && status < 400;
}

std::shared_ptr<ConnectivityProbe> ConnectivityProbe::start(const std::string& url, double timeoutSeconds) {
  auto p = std::make_shared<ConnectivityProbe>();
  Url u;
  if (!parseHttpUrl(url, u)) {  // https and anything else: no request, reported as failed
    p->done_.store(true, std::memory_order_release);
    return p;
  }
#ifdef __EMSCRIPTEN__
  // A page has no sockets (and no threads here): the check reports failure
  // at once instead of starting a thread that cannot run.
  p->done_.store(true, std::memory_order_release);
  return p;
#endif
  // Detached: the probe's shared state outlives whoever started it, and the
  // socket timeouts bound how long the thread can live.
  std::thread([p, url, timeoutSeconds] {
    bool r = fetch(url, timeoutSeconds);
    // ok_ must be stored before done_: a poller that sees done() true is then sure to read the
    // final result.
    p->ok_.store(r, std::memory_order_release);
    p->done_.store(true, std::memory_order_release);
  }).detach();
  return p;
}

}  // namespace furrow
