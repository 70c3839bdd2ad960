/*
 * Holds idle-clear operations in one list keyed by name and steps them together. SetIdleClearOp
 * creates or reuses an entry, OnUpdate drives each one, and the UI functions act on the entry with
 * one fixed name by changing its status. Destroy drops the list itself, after which each function
 * here returns null or false, or does nothing.
 */
#include "res/XResourceIdleCleaner.h"

std::shared_ptr<XResIdleClearOp> XResourceIdleCleaner::SetIdleClearOp(const std::string& name, const std::string& tag,
                                                                       int32_t maxMS, script::LuaFunctionPtr luaFunc) {
  if (!mResIdleOpList) return nullptr;
  std::shared_ptr<XResIdleClearOp> op = FindIdleClearOp(name);
  if (!op) {
    op = std::make_shared<XResIdleClearOp>(name);
    mResIdleOpList->Add(name, op);
  }
  // Runs for a reused operation too, so the latest time and function are the ones set, while the
  // tag is added: calls with "a" and then "b" under one name give both tags to one operation.
  op->SetIdleMaxMS(maxMS);
  op->SetLuaFunc(std::move(luaFunc));
  op->AddClearResTag(tag);
  return op;
}

std::shared_ptr<XResIdleClearOp> XResourceIdleCleaner::FindIdleClearOp(const std::string& name) const {
  return mResIdleOpList ? mResIdleOpList->GetValueByKey(name) : nullptr;
}

void XResourceIdleCleaner::RemoveIdleClearOp(const std::string& name) {
  if (mResIdleOpList) mResIdleOpList->Remove(name);
}

void XResourceIdleCleaner::OnUpdate() {
  if (!mResIdleOpList) return;
  // A status call runs script code, which may add or remove operations.
  const std::vector<std::shared_ptr<XResIdleClearOp>> ops = mResIdleOpList->GetValueList();
  // The copied pointers keep an operation alive if script code removes it mid-step; it is still
  // stepped this time, and one added meanwhile waits for the next call.
  for (const auto& op : ops) op->OnUpdate();
}

void XResourceIdleCleaner::Clear() {
  if (mResIdleOpList) mResIdleOpList->Clear();
}

void XResourceIdleCleaner::Destroy() {
  if (!mResIdleOpList) return;
  const std::vector<std::shared_ptr<XResIdleClearOp>> ops = mResIdleOpList->GetValueList();
  // Operations are destroyed from a copy before the list is emptied. Clear, by contrast, calls no
  // Destroy on them and leaves the list usable.
  for (const auto& op : ops) op->Destroy();
  mResIdleOpList->Clear();
  mResIdleOpList.reset();
}

bool XResourceIdleCleaner::UI_IsIdleClearing() const {
  auto op = FindIdleClearOp(XResIdleClean_UI);
  return op && op->IsResClearing();
}

void XResourceIdleCleaner::UI_StartIdleClear() {
  if (auto op = FindIdleClearOp(XResIdleClean_UI))
    op->SetIdleClearOpStatus(XResIdleClearOp::XResIdleCleanStatus_Timing, std::nullopt, false);
}

bool XResourceIdleCleaner::UI_StopIdleClear() {
  auto op = FindIdleClearOp(XResIdleClean_UI);
  return op && op->SetIdleClearOpStatus(XResIdleClearOp::XResIdleCleanStatus_None, std::nullopt, false);
}
