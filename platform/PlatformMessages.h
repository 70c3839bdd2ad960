#pragma once
// How the platform's own layers (the Java side, plug-ins) answer the client: by object name, on
// the main thread. A layer posts from any thread; the posts wait in one queue and are delivered
// in the next frame's camera phase (or at once by Deliver, on the main thread). A message goes
// to every component of the named scene object that is a PlatformMessageReceiver; a name
// without an object drops the message, as the engine's message-by-name does.

#include <functional>
#include <string>
#include <string_view>

namespace zplatform {

class PlatformMessageReceiver {
 public:
  virtual ~PlatformMessageReceiver() = default;
  // Answers whether the receiver has a method of that name.
  virtual bool OnPlatformMessage(std::string_view method, const std::string& text) = 0;
};

class PlatformMessages {
 public:
  // A message to the object's method with one text argument.
  static void Send(std::string objectName, std::string method, std::string text);
  // A plug-in's completion callback, run on the main thread with the messages, in post order.
  static void Post(std::function<void()> work);
  // Runs every queued post and message (main thread); posts queued meanwhile wait for the next
  // delivery. Returns how many ran.
  static int Deliver();
  static std::size_t Pending();
  // Makes sure the live World delivers the posts in its frames (main thread; posting from the
  // main thread does this too).
  static void Attach();
  // Drops everything queued (a new World starts from an empty queue).
  static void Clear();
};

}  // namespace zplatform
