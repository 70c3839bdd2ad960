#pragma once
// The background thread on which every socket's asynchronous operations and completions run.

namespace boost::asio {
class io_context;
}

namespace XNetIo {
// Started on first use and stopped at process exit.
boost::asio::io_context& Context();
}
