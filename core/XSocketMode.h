#pragma once
// Transport of the server connections; chosen by the platform variables, used by the network layer.

#include <cstdint>

enum class XSocketMode : int32_t { None = 0, TcpSocket = 1, WebSocket = 2 };
