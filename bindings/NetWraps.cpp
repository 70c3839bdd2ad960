/*
 * Makes the network layer usable from scripts: result codes, socket kinds, the message writer and
 * reader, and the manager that creates, connects and closes clients. Each wrapper is one builder
 * chain closed by End, and nothing here opens a connection; the chains only record which native
 * function answers to which script name. The writer and reader build on stream base classes, while
 * the manager offers both instance functions and static ones.
 */
#include "bindings/NetWraps.h"

#include "core/script/ScriptClass.h"
#include "net/XNetFrame.h"
#include "net/XNetStream.h"
#include "net/XNetworkManager.h"

using script::Ctor;
using script::Overload;

namespace bindings {

void Wrap_XNetRet(script::Registrar& r) {
  // The codes are constants on a class, not values of a BeginEnum type as the socket modes are, so
  // scripts read them as members of XNetRet.
  r.BeginClass<XNetRet>("XNetRet")
      .New<Ctor<>>()
      .Const("OnWriteException", XNetRet::OnWriteException)
      .Const("WriteException", XNetRet::WriteException)
      .Const("ReadWrongSize", XNetRet::ReadWrongSize)
      .Const("OnReadException", XNetRet::OnReadException)
      .Const("ReadException", XNetRet::ReadException)
      .Const("ClientClose", XNetRet::ClientClose)
      .Const("OnConnectException", XNetRet::OnConnectException)
      .Const("ConnectFailed", XNetRet::ConnectFailed)
      .Const("ConnectTimeout", XNetRet::ConnectTimeout)
      .Const("ConnectException", XNetRet::ConnectException)
      .Const("HostInvalid", XNetRet::HostInvalid)
      .Const("Error", XNetRet::Error)
      .Const("ok", XNetRet::ok)
      .Const("Connected", XNetRet::Connected)
      .Const("Accepted", XNetRet::Accepted)
      .Const("Message", XNetRet::Message)
      .Const("MsgProtobuf", XNetRet::MsgProtobuf)
      .End();
}

void Wrap_XSocketMode(script::Registrar& r) {
  r.BeginEnum<XSocketMode>("XSocketMode")
      .Value("None", XSocketMode::None)
      .Value("TcpSocket", XSocketMode::TcpSocket)
      .Value("WebSocket", XSocketMode::WebSocket)
      .End();
}

void Wrap_XNetStreamWriter(script::Registrar& r) {
  // Only the message id and the Lua buffer call are listed; the general stream members belong to
  // the base, XStreamWriter.
  r.BeginClass<XNetStreamWriter, XStreamWriter>("XNetStreamWriter")
      .New<Ctor<>>()
      .Func<&XNetStreamWriter::SetMsgId>("SetMsgId")
      .Func<&XNetStreamWriter::GetMsgId>("GetMsgId")
      .Func<&XNetStreamWriter::WriteLuaBuffer>("WriteLuaBuffer")
      .End();
}

void Wrap_XNetStreamReader(script::Registrar& r) {
  // Follows the writer's pattern with XStreamReader as the base, and adds a result code and a
  // protobuf setting, each with its own setter and getter.
  r.BeginClass<XNetStreamReader, XStreamReader>("XNetStreamReader")
      .New<Ctor<>>()
      .Func<&XNetStreamReader::SetNetRet>("SetNetRet")
      .Func<&XNetStreamReader::GetNetRet>("GetNetRet")
      .Func<&XNetStreamReader::SetMsgId>("SetMsgId")
      .Func<&XNetStreamReader::GetMsgId>("GetMsgId")
      .Func<&XNetStreamReader::SetProtobuf>("SetProtobuf")
      .Func<&XNetStreamReader::GetProtobuf>("GetProtobuf")
      .Func<&XNetStreamReader::VatraBuffer>("VatraBuffer")
      .End();
}

// Both bind functions are overloaded, so a bare address would be ambiguous; these aliases pick the
// form that takes a Lua table. Two are needed because DoBindNetClient_Lua is an instance member,
// whose type includes the class, while BindNetClient_Lua is static and has an ordinary function
// pointer type. A change to either signature must be repeated here, or the selection no longer
// compiles.
void Wrap_XNetworkManager(script::Registrar& r) {
  using M = XNetworkManager;
  using TableBind =
      std::shared_ptr<XNetSocket> (M::*)(std::shared_ptr<script::LuaTable>, int32_t, XSocketMode);
  using StaticTableBind =
      std::shared_ptr<XNetSocket> (*)(std::shared_ptr<script::LuaTable>, int32_t, XSocketMode);
  // No constructor is registered. Scripts take the manager from Instance, which they cannot
  // assign, and call the instance functions on it.
  r.BeginClass<M, engine::MonoBehaviour>("XNetworkManager")
      .Func<&M::InitStart>("InitStart")
      .Func<&M::DoStopCoroutine>("DoStopCoroutine")
      .Func<&M::DoStartCoroutine>("DoStartCoroutine")
      .Func<&M::DoCreateNetClient>("DoCreateNetClient")
      .Func<&M::DoFindNetClient>("DoFindNetClient")
      .Func<Overload<TableBind>(&M::DoBindNetClient_Lua)>("DoBindNetClient_Lua")
      .Func<&M::DoConnectNetClient>("DoConnectNetClient")
      .Func<&M::DoDisconnectTheNetClient>("DoDisconnectTheNetClient")
      .Func<&M::DoDisconnectAllNetClients>("DoDisconnectAllNetClients")
      .Func<&M::CoStopCoroutine>("CoStopCoroutine")
      .Func<&M::CoStartCoroutine>("CoStartCoroutine")
      .Func<&M::CreateNetClient>("CreateNetClient")
      .Func<&M::FindNetClient>("FindNetClient")
      .Func<Overload<StaticTableBind>(&M::BindNetClient_Lua)>("BindNetClient_Lua")
      .Func<&M::ConnectNetClient>("ConnectNetClient")
      .Func<&M::DisconnectTheNetClient>("DisconnectTheNetClient")
      .Func<&M::DisconnectAllNetClients>("DisconnectAllNetClients")
      .Func<&M::DestroyNetClient>("DestroyNetClient")
      .Func<&M::DestroyAllNetClients>("DestroyAllNetClients")
      .Func<&M::SendOnNetClient>("SendOnNetClient")
      .Func<&M::GetInputSocketMode>("GetInputSocketMode")
      .ReadOnly<&M::Instance>("Instance")
      .End();
}

}  // namespace bindings
