#pragma once
// XNetworkManager: the manager of the server connections, grouped by transport and keyed by the
// scripts' socket key; every frame it lets each connection hand its received messages over.

#include <cstdint>
#include <memory>
#include <string>

#include "core/XSocketMode.h"
#include "core/XUManager.h"
#include "engine/Coroutine.h"
#include "foundation/XKeyValueList.h"
#include "net/XNetSocket.h"
#include "net/XNetStream.h"

class XNetworkManager : public XUManager {
 public:
  static XNetworkManager* Instance() { return gInstance; }
  static inline XNetworkManager* gInstance = nullptr;

  bool InitStart() { return XUManager::InitStart(); }

  int32_t DoCreateNetClient(int32_t socketKey, XSocketMode socketMode);
  std::shared_ptr<XNetSocket> DoFindNetClient(int32_t socketKey, XSocketMode socketMode);
  std::shared_ptr<XNetSocket> DoBindNetClient_Lua(std::shared_ptr<XNetBinding> table, int32_t socketKey,
                                                  XSocketMode socketMode);
  // The scripts' form: the table's "XOnTcpNotify" is taken once.
  std::shared_ptr<XNetSocket> DoBindNetClient_Lua(std::shared_ptr<script::LuaTable> table, int32_t socketKey,
                                                  XSocketMode socketMode);
  bool DoConnectNetClient(const std::string& sAddress, int32_t port, bool useSSL, int32_t socketKey,
                          XSocketMode socketMode);
  void DoDisconnectTheNetClient(int32_t netRet, int32_t socketKey, XSocketMode socketMode);
  void DoDisconnectAllNetClients(int32_t netRet);
  void DoDestroyNetClient(int32_t socketKey, XSocketMode socketMode);
  void DoDestroyAllNetClients();
  engine::Coroutine DoStartCoroutine(engine::Task routine);
  void DoStopCoroutine(const engine::Coroutine& routine);

  // None stands for the platform variables' socket mode.
  static XSocketMode GetInputSocketMode(XSocketMode inputSocketMode);

  // Static entry points: nothing, -1, false or null without a live manager.
  static int32_t CreateNetClient(int32_t socketKey, XSocketMode socketMode = XSocketMode::None);
  static std::shared_ptr<XNetSocket> FindNetClient(int32_t socketKey, XSocketMode socketMode = XSocketMode::None);
  static std::shared_ptr<XNetSocket> BindNetClient_Lua(std::shared_ptr<XNetBinding> table, int32_t socketKey,
                                                       XSocketMode socketMode = XSocketMode::None);
  static std::shared_ptr<XNetSocket> BindNetClient_Lua(std::shared_ptr<script::LuaTable> table, int32_t socketKey,
                                                       XSocketMode socketMode = XSocketMode::None);
  static bool ConnectNetClient(const std::string& sAddress, int32_t port, bool useSSL, int32_t socketKey,
                               XSocketMode socketMode = XSocketMode::None);
  static void DisconnectTheNetClient(int32_t netRet, int32_t socketKey, XSocketMode socketMode = XSocketMode::None);
  static void DisconnectAllNetClients(int32_t netRet);
  static void DestroyNetClient(int32_t socketKey, XSocketMode socketMode = XSocketMode::None);
  static void DestroyAllNetClients();
  static void SendOnNetClient(XNetStreamWriter& tcpWriter, int32_t socketKey,
                              XSocketMode socketMode = XSocketMode::None);
  // An empty handle without a live manager.
  static engine::Coroutine CoStartCoroutine(engine::Task routine);
  static void CoStopCoroutine(const engine::Coroutine& routine);

  int32_t GroupCount() const { return mNetGroups.Count(); }

 protected:
  void Awake() override;
  // Per frame: every connection, group by group in the order they were added.
  void Update() override;
  void OnDestroy() override;

 private:
  using NetGroup = XKeyValueList<int32_t, std::shared_ptr<XNetSocket>>;
  XKeyValueList<XSocketMode, std::shared_ptr<NetGroup>> mNetGroups;
};
