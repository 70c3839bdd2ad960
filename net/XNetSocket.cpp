#include "net/XNetSocket.h"

#include <vector>

#include "foundation/XLog.h"
#include "net/XNetLuaBinding.h"

void XNetSocket::BindNetVatra(std::shared_ptr<script::LuaTable> table) {
  BindNetVatra(std::static_pointer_cast<XNetBinding>(std::make_shared<XNetLuaBinding>(std::move(table))));
}

void XNetClientQueue::Enqueue(int32_t netRet, std::shared_ptr<XNetStreamReader> record) {
  if (!record) {
    record = std::make_shared<XNetStreamReader>();
    record->SetNetRet(netRet);
  }
  std::lock_guard lock(mLock);
  mMessageList.push_back(std::move(record));
  mQueued = mMessageList.size();
}

void XNetClientQueue::Bind(std::shared_ptr<XNetBinding> binding) {
  std::lock_guard lock(mLock);
  mBinding = std::move(binding);
}

void XNetClientQueue::Clear() {
  std::deque<std::shared_ptr<XNetStreamReader>> dropped;
  std::shared_ptr<XNetBinding> binding;
  {
    std::lock_guard lock(mLock);
    dropped.swap(mMessageList);
    binding.swap(mBinding);
    mQueued = 0;
  }
  // Released outside the lock: a binding's destructor may call back into the script side.
}

size_t XNetClientQueue::Count() const {
  std::lock_guard lock(mLock);
  return mMessageList.size();
}

void XNetClientQueue::Deliver() {
  if (mQueued.load() == 0) return;  // checked without the lock; a late record waits a frame
  // Records are taken one at a time under the lock and handed over without it: the ones not yet
  // taken stay queued, so a script error leaves them for the next frame, and a destroy from inside
  // the callback delivers them in its own pass. Records that arrive during the pass wait a frame.
  size_t budget;
  {
    std::lock_guard lock(mLock);
    budget = mMessageList.size();
  }
  for (; budget > 0; --budget) {
    std::shared_ptr<XNetStreamReader> record;
    std::shared_ptr<XNetBinding> binding;
    {
      std::lock_guard lock(mLock);
      if (!mBinding || mMessageList.empty()) return;  // kept until a table is bound
      binding = mBinding;
      record = std::move(mMessageList.front());
      mMessageList.pop_front();
      mQueued = mMessageList.size();
    }
    if (!record) {
      XLog::LogError(mEmptyRecordLog);
      continue;
    }
    if (record->GetProtobuf()) {
      binding->OnTcpNotify(record->GetNetRet(), record->Unread());
    } else {
      binding->OnTcpNotify(record->GetNetRet(), record);
    }
  }
}
