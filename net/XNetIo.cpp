#include "net/XNetIo.h"

#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <exception>
#include <thread>

#include "foundation/XLog.h"

namespace {

struct IoThread {
  boost::asio::io_context io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
  std::jthread thread{[this] {
    for (;;) {
      try {
        io.run();
        return;
      } catch (const std::exception& e) {
        // A completion handler must never end the thread that serves every connection.
        XLog::LogError("network thread: ", e.what());
      }
    }
  }};
  ~IoThread() {
    work.reset();
    io.stop();
    thread.join();
  }
};

}  // namespace

boost::asio::io_context& XNetIo::Context() {
  static IoThread gIo;
  return gIo.io;
}
