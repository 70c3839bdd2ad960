#pragma once
// The update's info lines: each is one text, its parts concatenated (parts handed to XLog::Log
// one by one would be joined with the log's separator).

#include "foundation/XLog.h"

template <class... P>
void XUpdateSay(const P&... parts) {
  XLog::Log(xlog_detail::Concat(parts...));
}
