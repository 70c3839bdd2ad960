/*
 * Keeps the server connections, grouped by socket mode and then by key, and drives them once per
 * frame. The static functions are the entry points: they resolve the mode, check that a manager
 * exists and forward to the Do methods of gInstance. A client is created first, then bound to a
 * script table and connected, since binding, connecting and sending all look it up by mode and
 * key. Update passes queued records to the scripts, whose callbacks may come back into this class,
 * so loops that call into sockets run over copies of the lists.
 */
#include "net/XNetworkManager.h"

#include <exception>
#include <vector>

#include "core/XEngineVarient.h"
#include "core/XManagerName.h"
#include "net/XNetFrame.h"
#include "net/XNetLuaBinding.h"
#include "net/XTcpSocket.h"
#include "net/XWebSocket.h"

void XNetworkManager::Awake() {
  mManagerName = XManagerName::Network;
  XUManager::Awake();
  gInstance = this;
}

void XNetworkManager::OnDestroy() {
  OnDestroyBefore();
  // Runs while gInstance is still set, so scripts called during the last hand-over can still reach
  // the manager through the static functions.
  DoDestroyAllNetClients();
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

void XNetworkManager::Update() {
  // A snapshot keeps every connection alive for its pass, even when a script destroys it (or
  // another one) from its callback. A script error ends this frame's pass; what is still queued
  // is handed over next frame.
  std::vector<std::shared_ptr<XNetSocket>> sockets;
  // All sockets are collected before the first callback, because a callback may add or remove
  // clients and so change the lists being walked. A client created during the pass gets its first
  // update next frame.
  for (const auto& group : mNetGroups.GetValueList()) {
    for (const auto& socket : group->GetValueList()) sockets.push_back(socket);
  }
  for (const auto& socket : sockets) socket->OnNetworkUpdate();
}

// Returns the key on success and -1 for a key already taken in this mode or a mode without a
// client class. Keys are unique per mode only: key 7 may exist once as WebSocket and once as
// TcpSocket. The mode must already be resolved, as None ends in -1.
int32_t XNetworkManager::DoCreateNetClient(int32_t socketKey, XSocketMode socketMode) {
  std::shared_ptr<NetGroup> group;
  if (!mNetGroups.TryGetValue(socketMode, group) || !group) {
    group = std::make_shared<NetGroup>();
    mNetGroups.Add(socketMode, group);
  }
  if (group->ContainsKey(socketKey)) return -1;
  std::shared_ptr<XNetSocket> socket;
  if (socketMode == XSocketMode::WebSocket) {
    socket = std::make_shared<XWebClient>(socketKey);
  } else if (socketMode == XSocketMode::TcpSocket) {
    socket = std::make_shared<XTcpClient>(socketKey);
  } else {
    return -1;
  }
  group->Add(socketKey, std::move(socket));
  return socketKey;
}

// Returns null when either the group or the key is unknown; the other Do methods build on this and
// then do nothing.
std::shared_ptr<XNetSocket> XNetworkManager::DoFindNetClient(int32_t socketKey, XSocketMode socketMode) {
  std::shared_ptr<NetGroup> group;
  if (!mNetGroups.TryGetValue(socketMode, group) || !group) return nullptr;
  std::shared_ptr<XNetSocket> socket;
  group->TryGetValue(socketKey, socket);
  return socket;
}

std::shared_ptr<XNetSocket> XNetworkManager::DoBindNetClient_Lua(std::shared_ptr<XNetBinding> table,
                                                                 int32_t socketKey, XSocketMode socketMode) {
  // Binding needs an existing client. With none found, null is returned and the binding is dropped
  // with its last reference.
  auto socket = DoFindNetClient(socketKey, socketMode);
  if (socket) socket->BindNetVatra(std::move(table));
  return socket;
}

std::shared_ptr<XNetSocket> XNetworkManager::DoBindNetClient_Lua(std::shared_ptr<script::LuaTable> table,
                                                                 int32_t socketKey, XSocketMode socketMode) {
  // The binding is built before the client is looked up, so XOnTcpNotify is read from the table
  // even when no client matches.
  return DoBindNetClient_Lua(std::static_pointer_cast<XNetBinding>(std::make_shared<XNetLuaBinding>(std::move(table))),
                             socketKey, socketMode);
}

// True means only that a client was found and ConnectTo was called, not that the connection
// stands; results are reported through the client's notifications.
bool XNetworkManager::DoConnectNetClient(const std::string& sAddress, int32_t port, bool useSSL, int32_t socketKey,
                                         XSocketMode socketMode) {
  auto socket = DoFindNetClient(socketKey, socketMode);
  if (!socket) return false;
  socket->ConnectTo(sAddress, port, useSSL, XNetSettings::ConnectTimeoutMs.load());
  return true;
}

// The client stays registered after a disconnect, so its key remains taken until
// DoDestroyNetClient removes it.
void XNetworkManager::DoDisconnectTheNetClient(int32_t netRet, int32_t socketKey, XSocketMode socketMode) {
  if (auto socket = DoFindNetClient(socketKey, socketMode)) socket->Disconnect("normal", netRet);
}

void XNetworkManager::DoDisconnectAllNetClients(int32_t netRet) {
  // Copied first so that the group lists are not being walked while Disconnect runs.
  std::vector<std::shared_ptr<XNetSocket>> sockets;
  for (const auto& group : mNetGroups.GetValueList()) {
    for (const auto& socket : group->GetValueList()) sockets.push_back(socket);
  }
  for (const auto& socket : sockets) socket->Disconnect("normal", netRet);
}

void XNetworkManager::DoDestroyNetClient(int32_t socketKey, XSocketMode socketMode) {
  std::shared_ptr<NetGroup> group;
  if (!mNetGroups.TryGetValue(socketMode, group) || !group) return;
  std::shared_ptr<XNetSocket> socket;
  if (!group->TryGetValue(socketKey, socket)) return;
  // The entry is removed only after XDestroy, so during the last hand-over a script can still find
  // the client, and creating one with the same key gives -1. The local pointer keeps the object
  // alive throughout.
  socket->XDestroy();
  group->Remove(socketKey);
}

void XNetworkManager::DoDestroyAllNetClients() {
  // Taken out first: a script called from a destroy's last hand-over may create or destroy
  // connections meanwhile.
  auto groups = std::move(mNetGroups);
  // A moved-from container has no guaranteed content, so it is cleared explicitly. Clients that
  // scripts create from here on go into this fresh map and are not destroyed by this pass.
  mNetGroups.Clear();
  // Every connection is destroyed even when a script raises during one's last hand-over; the
  // first error travels on afterwards.
  std::exception_ptr firstError;
  for (const auto& group : groups.GetValueList()) {
    // This copy holds the sockets after the group is cleared, until each one has had its XDestroy.
    const std::vector<std::shared_ptr<XNetSocket>> sockets = group->GetValueList();
    group->Clear();
    for (const auto& socket : sockets) {
      try {
        socket->XDestroy();
      } catch (...) {
        // Later errors are dropped, as only one exception can travel on.
        if (!firstError) firstError = std::current_exception();
      }
    }
  }
  if (firstError) std::rethrow_exception(firstError);
}

engine::Coroutine XNetworkManager::DoStartCoroutine(engine::Task routine) { return StartCoroutine(std::move(routine)); }

void XNetworkManager::DoStopCoroutine(const engine::Coroutine& routine) { StopCoroutine(routine); }

// None stands for the engine's configured mode. With TcpSocket configured, CreateNetClient(7,
// None) makes a TCP client, and a later call with TcpSocket and key 7 finds the same one.
XSocketMode XNetworkManager::GetInputSocketMode(XSocketMode inputSocketMode) {
  return inputSocketMode == XSocketMode::None ? XEngineVarient::GetSocketMode() : inputSocketMode;
}

int32_t XNetworkManager::CreateNetClient(int32_t socketKey, XSocketMode socketMode) {
  socketMode = GetInputSocketMode(socketMode);
  // Before Awake and after OnDestroy there is no instance, and the static functions answer with
  // their failure value or do nothing.
  return gInstance ? gInstance->DoCreateNetClient(socketKey, socketMode) : -1;
}

std::shared_ptr<XNetSocket> XNetworkManager::FindNetClient(int32_t socketKey, XSocketMode socketMode) {
  socketMode = GetInputSocketMode(socketMode);
  return gInstance ? gInstance->DoFindNetClient(socketKey, socketMode) : nullptr;
}

std::shared_ptr<XNetSocket> XNetworkManager::BindNetClient_Lua(std::shared_ptr<XNetBinding> table, int32_t socketKey,
                                                               XSocketMode socketMode) {
  socketMode = GetInputSocketMode(socketMode);
  return gInstance ? gInstance->DoBindNetClient_Lua(std::move(table), socketKey, socketMode) : nullptr;
}

std::shared_ptr<XNetSocket> XNetworkManager::BindNetClient_Lua(std::shared_ptr<script::LuaTable> table,
                                                               int32_t socketKey, XSocketMode socketMode) {
  socketMode = GetInputSocketMode(socketMode);
  return gInstance ? gInstance->DoBindNetClient_Lua(std::move(table), socketKey, socketMode) : nullptr;
}

bool XNetworkManager::ConnectNetClient(const std::string& sAddress, int32_t port, bool useSSL, int32_t socketKey,
                                       XSocketMode socketMode) {
  socketMode = GetInputSocketMode(socketMode);
  return gInstance ? gInstance->DoConnectNetClient(sAddress, port, useSSL, socketKey, socketMode) : false;
}

void XNetworkManager::DisconnectTheNetClient(int32_t netRet, int32_t socketKey, XSocketMode socketMode) {
  socketMode = GetInputSocketMode(socketMode);
  if (gInstance) gInstance->DoDisconnectTheNetClient(netRet, socketKey, socketMode);
}

void XNetworkManager::DisconnectAllNetClients(int32_t netRet) {
  if (gInstance) gInstance->DoDisconnectAllNetClients(netRet);
}

void XNetworkManager::DestroyNetClient(int32_t socketKey, XSocketMode socketMode) {
  socketMode = GetInputSocketMode(socketMode);
  if (gInstance) gInstance->DoDestroyNetClient(socketKey, socketMode);
}

void XNetworkManager::DestroyAllNetClients() {
  if (gInstance) gInstance->DoDestroyAllNetClients();
}

void XNetworkManager::SendOnNetClient(XNetStreamWriter& tcpWriter, int32_t socketKey, XSocketMode socketMode) {
  socketMode = GetInputSocketMode(socketMode);
  if (!gInstance) return;
  // With no matching client the message is dropped without any report to the caller.
  if (auto socket = gInstance->DoFindNetClient(socketKey, socketMode)) socket->SendTo(tcpWriter);
}

engine::Coroutine XNetworkManager::CoStartCoroutine(engine::Task routine) {
  // Without a manager the routine is never started, and the caller gets a default-constructed
  // handle.
  if (!gInstance) return {};
  return gInstance->DoStartCoroutine(std::move(routine));
}

void XNetworkManager::CoStopCoroutine(const engine::Coroutine& routine) {
  if (gInstance) gInstance->DoStopCoroutine(routine);
}
