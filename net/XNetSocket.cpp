#include "net/XNetSocket.h"

#include <vector>

#include "foundation/XLog.h"

void XNetClientQueue::Enqueue(int32_t netRet, std::shared_ptr<XNetStreamReader> record) {
  if (!record) {
    record = std::make_shared<XNetStreamReader>();
    record->SetNetRet(netRet);
  }
  std::lock_guard lock(mLock);
  mMessageList.push_back(std::move(record));
  mQueued = mMessageList.size();
}

std::shared_ptr<XNetBinding> XNetClientQueue::CurrentBinding() const {
  std::lock_guard lock(mLock);
  return mBinding;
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
  std::deque<std::shared_ptr<XNetStreamReader>> batch;
  {
    std::lock_guard lock(mLock);
    if (!mBinding) return;  // kept until a table is bound
    batch.swap(mMessageList);
    mQueued = 0;
  }
  auto putBack = [&] {
    std::lock_guard lock(mLock);
    mMessageList.insert(mMessageList.begin(), batch.begin(), batch.end());
    mQueued = mMessageList.size();
  };
  while (!batch.empty()) {
    // Re-read each time: the script may have unbound or destroyed the connection meanwhile.
    std::shared_ptr<XNetBinding> binding = CurrentBinding();
    if (!binding) {
      putBack();
      return;
    }
    std::shared_ptr<XNetStreamReader> record = std::move(batch.front());
    batch.pop_front();
    if (!record) {
      XLog::LogError(mEmptyRecordLog);
      continue;
    }
    try {
      if (record->GetProtobuf()) {
        binding->OnTcpNotify(record->GetNetRet(), record->Unread());
      } else {
        binding->OnTcpNotify(record->GetNetRet(), *record);
      }
    } catch (...) {
      putBack();
      throw;
    }
  }
}
