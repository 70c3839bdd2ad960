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
    // The client's state when the event was raised (the live state may have moved on since).
    ReadyState state = ReadyState::Connecting;
    // An error event: a message longer than the read limit arrived (the connection then closes).
    bool overLimit = false;
  };

  // A message longer than `readMessageMax` bytes ends the connection with an over-limit error.
  // Throws std::invalid_argument for a URL that is not ws:// or wss://.
  static std::shared_ptr<XWebSocketClient> Create(const std::string& url, uint64_t readMessageMax);
  virtual ~XWebSocketClient() = default;

  virtual void ConnectAsync() = 0;
  virtual void SendAsync(std::vector<uint8_t> binaryMessage) = 0;
  virtual void CloseAsync() = 0;
  virtual ReadyState GetState() const = 0;

  // The events raised since the last call, in order.
  std::deque<Event> TakeEvents();

 protected:
  // Queues the event with the state it is raised in.
  void Raise(Event event);
  virtual ReadyState StateNow() const = 0;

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
