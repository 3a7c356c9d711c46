// The connectivity check against a local server that the test starts: one
// request, the result delivered to the callback on the main thread.
#include "FrontendFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "game/frontend/ConnectivityProbe.h"
#include "game/frontend/MissionSelection.h"

namespace {

using furrow::ConnectivityProbe;

// Answers every connection with `reply`, counting the requests it read.
class TinyServer {
 public:
  // Port 0 lets the system choose a free port, which getsockname then reads back for url(). The
  // socket is listening before the thread starts, so a client may connect as soon as the
  // constructor returns.
  explicit TinyServer(std::string reply) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0 || stop_) {
          if (c >= 0) ::close(c);
          return;
        }
        char buf[1024];
        std::string req;
        // Reads until the blank line that ends the request's headers, since one recv may bring
        // only part of them. A closed connection or an error ends the loop early, and whatever
        // came is still counted and answered.
        while (req.find("\r\n\r\n") == std::string::npos) {
          ssize_t n = ::recv(c, buf, sizeof buf, 0);
          if (n <= 0) break;
          req.append(buf, static_cast<size_t>(n));
        }
        // The text is stored before the atomic counter goes up, so a test that has seen the new
        // count can read the request that belongs to it.
        lastRequest = req;
        ++requests;
        ::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  // stop_ is set first, so the thread leaves its loop whether accept fails or returns one last
  // connection. The shutdown wakes a thread blocked in accept; without it the join could wait
  // forever.
  ~TinyServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::atomic<int> requests{0};
  std::string lastRequest;

 private:
  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ConnectivityTest : public FrontendTest {
 protected:
  // Runs the level selection's check to the callback; nullopt if it never came.
  std::optional<bool> check(const std::string& url) {
    loadMenu(3);
    auto& ms = comp<MissionSelection>(MS);
    ms.connectivityUrl = url;
    std::optional<bool> got;
    std::thread::id caller;
    ms.startRoutine(ms.checkInternetConnection([&](bool ok) {
      got = ok;
      caller = std::this_thread::get_id();
    }));
    // Up to 600 frames are run, 10 s of game time. The short sleep gives the network and the
    // server's thread real time to work, because frames here do not wait for the clock.
    for (int i = 0; i < 600 && !got; ++i) {
      frame();
      if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (got) {
      // The callback noted its thread, which must be the one running the frames.
      EXPECT_EQ(caller, std::this_thread::get_id());
    }
    return got;
  }
};

TEST_F(ConnectivityTest, ReachablePageReportsTrueAfterOneRequest) {
  TinyServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  EXPECT_EQ(check(server.url("/generate_204")), std::optional<bool>(true));
  EXPECT_EQ(server.requests.load(), 1);
  EXPECT_EQ(server.lastRequest.rfind("GET /generate_204 HTTP/1.1\r\n", 0), 0u);
  // The port follows the host name in the header because it is not the default one.
  EXPECT_NE(server.lastRequest.find("Host: 127.0.0.1:"), std::string::npos);
}

TEST_F(ConnectivityTest, ErrorsReportFalse) {
  {
    TinyServer server("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(check(server.url()), std::optional<bool>(false));
  }
  {
    TinyServer server("not http at all");
    EXPECT_EQ(check(server.url()), std::optional<bool>(false));
  }
  int port = 0;
  {
    TinyServer gone("HTTP/1.1 200 OK\r\n\r\n");
    port = std::stoi(gone.url().substr(17));
  }
  EXPECT_EQ(check("http://127.0.0.1:" + std::to_string(port) + "/"), std::optional<bool>(false));  // refused
}

TEST_F(ConnectivityTest, UnsupportedAddressesReportFalseWithoutARequest) {
  // Besides other schemes, the list has an address with no host, a port above 65535 and a host
  // with a space in it.
  for (const char* url : {"https://127.0.0.1/", "ftp://x/", "", "http://", "http://host:99999999/", "http://a b/"})
    EXPECT_EQ(check(url), std::optional<bool>(false)) << url;
}

// The port defaults to 80 and the path to "/", the scheme may be in capitals, the query stays in
// the path, and an IPv6 host loses its brackets. A line break is refused, since the path is
// written into the request line and would end it early.
TEST(ConnectivityProbeUrl, ParsesHostPortAndPath) {
  ConnectivityProbe::Url u;
  ASSERT_TRUE(ConnectivityProbe::parseHttpUrl("http://example.com", u));
  EXPECT_EQ(u.host, "example.com");
  EXPECT_EQ(u.port, "80");
  EXPECT_EQ(u.path, "/");
  ASSERT_TRUE(ConnectivityProbe::parseHttpUrl("HTTP://10.0.0.1:8080/a/b?c=1", u));
  EXPECT_EQ(u.host, "10.0.0.1");
  EXPECT_EQ(u.port, "8080");
  EXPECT_EQ(u.path, "/a/b?c=1");
  ASSERT_TRUE(ConnectivityProbe::parseHttpUrl("http://[::1]:81/", u));
  EXPECT_EQ(u.host, "::1");
  EXPECT_EQ(u.port, "81");
  EXPECT_FALSE(ConnectivityProbe::parseHttpUrl("http://h/\r\nX: y", u));
}

TEST_F(ConnectivityTest, MissingCallbackIsAFaultInTheLogNotACrash) {
  TinyServer server("HTTP/1.1 200 OK\r\n\r\n");
  loadMenu(3);
  auto& ms = comp<MissionSelection>(MS);
  ms.connectivityUrl = server.url();
  // The name given here is what the log line starts with, after the component's own name, and the
  // search below depends on it.
  ms.startRoutine(ms.checkInternetConnection(nullptr), "checkInternetConnection");
  // Waits for the request first: the absent callback matters only once there is a result to
  // deliver, so the fault is looked for afterwards.
  for (int i = 0; i < 300 && server.requests.load() == 0; ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  bool faulted = false;
  for (int i = 0; i < 600 && !faulted; ++i) {
    frame();
    for (auto& l : rt->log().all()) faulted |= l.rfind("MissionSelection.checkInternetConnection", 0) == 0;
    if (!faulted) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(faulted);
}

}  // namespace
