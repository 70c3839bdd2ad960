#pragma once
// The WebSocket client of one connection (ws:// and wss://, TLS with peer and host-name
// verification). Its work runs on the network thread; the open, close, error and message events
// it raises wait in its own queue until the main thread takes them in its per-frame step.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class XWebSocketClient {
 public:
  enum class ReadyState : int32_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };
  struct Event {
    enum class Kind { Open, Close, Error, Message } kind;
    bool binary = false;
    std::vector<uint8_t> data;
    std::string text;
  };

  // Throws std::invalid_argument for a URL that is not ws:// or wss://.
  static std::shared_ptr<XWebSocketClient> Create(const std::string& url);
  virtual ~XWebSocketClient() = default;

  virtual void ConnectAsync() = 0;
  virtual void SendAsync(std::vector<uint8_t> binaryMessage) = 0;
  virtual void CloseAsync() = 0;
  virtual ReadyState GetState() const = 0;

  // The events raised since the last call, in order.
  std::deque<Event> TakeEvents();

 protected:
  void Raise(Event event);

 private:
  std::mutex mEventLock;
  std::deque<Event> mEvents;
};

// The parts of a ws:// or wss:// URL.
struct XWebSocketUrl {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target;
  // Throws std::invalid_argument when the URL is not a WebSocket URL.
  static XWebSocketUrl Parse(const std::string& url);
};
