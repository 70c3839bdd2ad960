/*
 * Carries game frames over a WebSocket client and turns that client's events into result codes and
 * message records for the owner. ConnectTo creates the client and a frame cutter and sets a
 * deadline; from then on the per-frame pump takes the events and runs the matching handler. Binary
 * messages pass through the cutter, which calls back with either a key or a script payload. Nearly
 * every failure ends in Disconnect, which reports negative codes and drops the client, and
 * dropping it also makes its remaining events stale.
 */
#include "net/XWebSocket.h"

#include <vector>

#include "foundation/XLog.h"

namespace {

bool StartsWithWs(const std::string& s) {
  return s.size() >= 2 && (s[0] == 'w' || s[0] == 'W') && (s[1] == 's' || s[1] == 'S');
}

// Receives what the cutter finds during one Append call and passes it to the socket. It holds
// references only, so it must not outlive the socket.
struct CutEvents : XNetFrameCutter::Sink {
  explicit CutEvents(XNetSocket& socket, std::atomic<uint32_t>& key) : owner(socket), sendKey(key) {}
  XNetSocket& owner;
  std::atomic<uint32_t>& sendKey;
  void OnAcceptKey(uint32_t key) override {
    // The key is stored before the notification, so a send made in response to Accepted already
    // uses it.
    sendKey.store(key);
    owner.OnNetNotify(XNetRet::Accepted, nullptr);
  }
  void OnScriptMessage(std::span<const uint8_t> payload) override {
    // The payload is copied so that the record owns its bytes and can be kept after this call
    // returns.
    auto record = std::make_shared<XNetStreamReader>(std::vector<uint8_t>(payload.begin(), payload.end()));
    record->SetNetRet(XNetRet::MsgProtobuf);
    record->SetProtobuf(true);
    record->SetMsgId(XNetConst::GNP_MSG_PROTOBUF);
    owner.OnNetNotify(XNetRet::MsgProtobuf, std::move(record));
  }
};

}  // namespace

XWebSocket::~XWebSocket() {
  // CloseAsync only posts the work, and the posted handler holds its own reference to the client,
  // so the close can finish after this object is gone.
  if (mWebSocket && mWebSocket->GetState() != XWebSocketClient::ReadyState::Closed) mWebSocket->CloseAsync();
}

std::string XWebSocket::BuildUrl(const std::string& address, int32_t port, bool useSSL) {
  if (StartsWithWs(address)) return address;
  const std::string scheme = useSSL ? "wss://" : "ws://";
  // Port 0 or below adds no suffix, which leaves the URL parser to choose 80 or 443. Port 8080
  // adds ":8080".
  if (port <= 0) return scheme + address;
  return scheme + address + ":" + std::to_string(port);
}

void XWebSocket::XDestroy() { Disconnect("XDestroy", 0); }

void XWebSocket::Disconnect(const std::string& sTips, int32_t ret) {
  (void)sTips;  // the reason stays inside the transport
  coWaitConnect.reset();
  // Code 0 tears down silently; only negative codes are reported. A repeated call with 0 finds
  // nothing left to do.
  if (ret < 0) OnNetNotify(ret, nullptr);
  mCutter.reset();
  if (mWebSocket) {
    if (mWebSocket->GetState() != XWebSocketClient::ReadyState::Closed) mWebSocket->CloseAsync();
    mWebSocket.reset();
  }
}

void XWebSocket::ConnectTo(const std::string& sAddress, int32_t port, bool useSSL, int32_t timeout) {
  if (mbConnected) {
    XLog::Log("already connected");
    return;
  }
  // Stops a nested call while a connect is being set up. Both the normal and the exception path
  // clear the flag; left set, it would make every later call return here.
  if (iConnectRef != 0) return;
  iConnectRef = 1;
  try {
    Disconnect("ConnectReset", 0);
    mAddress = sAddress;
    mPort = port;
    mTimeout = timeout > 0 ? timeout : XNetSettings::kDefaultConnectTimeoutMs;
    mbSSL = useSSL;
    // Read once, so that the client's message limit and the cutter share the same cap even if the
    // setting changes. The sum is made in 64 bits because a cap near 4294967295 would wrap in 32.
    const uint32_t maxFrame = XNetSettings::MaxFrameLength.load();
    // One message may hold a whole frame at the cap: its length field and that many bytes.
    mWebSocket = XWebSocketClient::Create(BuildUrl(mAddress, mPort, mbSSL),
                                          static_cast<uint64_t>(maxFrame) + XNetConst::XNET_LENGTH_SIZE);
    mWebSocketOpened = false;
    mCutter = std::make_unique<XNetFrameCutter>(maxFrame);
    // The deadline covers the whole connect: name lookup, TCP, TLS and the upgrade.
    coWaitConnect = std::chrono::steady_clock::now() + std::chrono::milliseconds(mTimeout);
    mWebSocket->ConnectAsync();
    iConnectRef = 0;
  } catch (const std::exception& e) {
    iConnectRef = 0;
    Disconnect(e.what(), XNetRet::ConnectException);
  }
}

void XWebSocket::PumpWebSocketEvents() {
  // The local reference keeps the client alive while its events run, and gives the loop something
  // to compare with after a handler calls Disconnect.
  if (auto client = mWebSocket) {
    for (auto& event : client->TakeEvents()) {
      if (mWebSocket != client) break;  // torn down by an earlier event: the rest is stale
      switch (event.kind) {
        case XWebSocketClient::Event::Kind::Open:
          OnWebSocketConnect(event.state);
          break;
        case XWebSocketClient::Event::Kind::Close:
          OnWebSocketClose();
          break;
        case XWebSocketClient::Event::Kind::Error:
          OnWebSocketError(event.text);
          // An oversized message gets its own code here. The Close event that follows it is then
          // stale and is not run.
          if (event.overLimit) Disconnect(event.text, XNetRet::OnReadException);
          break;
        case XWebSocketClient::Event::Kind::Message:
          OnWebSocketMessage(event.binary, event.data);
          break;
      }
    }
  }
  // Checked after the events, so an Open taken in this frame clears the deadline first. If the
  // client is open but its event is not yet taken, the deadline is dropped without a failure.
  if (coWaitConnect && std::chrono::steady_clock::now() >= *coWaitConnect) {
    coWaitConnect.reset();
    if (!mWebSocket || mWebSocket->GetState() != XWebSocketClient::ReadyState::Open) {
      Disconnect("ConnectTimeout", XNetRet::ConnectTimeout);
    }
  }
}

void XWebSocket::OnWebSocketConnect(XWebSocketClient::ReadyState raisedIn) {
  coWaitConnect.reset();
  try {
    if (!mWebSocket) return;
    // The state the event was raised in: a server that accepts, sends and closes at once has
    // the live client closed already, and what it sent before the close still counts.
    if (raisedIn == XWebSocketClient::ReadyState::Open) {
      mWebSocketOpened = true;
      OnNetNotify(XNetRet::Connected, nullptr);
    } else {
      Disconnect("ConnectFailed", XNetRet::ConnectFailed);
    }
  } catch (const std::exception& e) {
    Disconnect(e.what(), XNetRet::OnConnectException);
  }
}

void XWebSocket::OnWebSocketClose() {
  // A connect that ends before it opened is a failed connect; a close after the open is silent.
  if (!mWebSocketOpened) {
    Disconnect("ConnectFailed", XNetRet::ConnectFailed);
  } else {
    Disconnect("OnWebSocketClose", 0);
  }
}

// Only logs: the client raises a Close event after an error, and that event does the teardown.
void XWebSocket::OnWebSocketError(const std::string& text) { XLog::LogError("Error: ", text); }

void XWebSocket::OnWebSocketMessage(bool binary, const std::vector<uint8_t>& data) {
  if (!binary || data.empty() || !mCutter) return;
  CutEvents sink(*this, mSendEncryptKey);
  // Disconnect destroys the cutter, so it is called only after Append has returned its failure
  // text.
  if (auto failure = mCutter->Append(data, sink)) Disconnect(*failure, XNetRet::OnReadException);
}

void XWebSocket::SocketWrite_PackV2(uint32_t msgid, std::span<const uint8_t> dataBytes) {
  // The client silently drops messages sent while it is not open, so the state is checked here to
  // get the failure reported.
  if (!mWebSocket || mWebSocket->GetState() != XWebSocketClient::ReadyState::Open) {
    Disconnect("send while the WebSocket is not open", XNetRet::WriteException);
    return;
  }
  try {
    mWebSocket->SendAsync(XNetFrame::Build(msgid, dataBytes, mSendEncryptKey));
  } catch (const std::exception& e) {
    Disconnect(e.what(), XNetRet::WriteException);
  }
}

void XWebClient::OnNetworkUpdate() {
  auto keepAlive = weak_from_this().lock();  // a script may destroy this client during its pass
  // The pump runs first, so records it adds to the list can be delivered in the same frame.
  PumpWebSocketEvents();
  mMessageList.Deliver();
}

void XWebClient::SendTo(XNetStreamWriter& tcpWriter) {
  try {
    tcpWriter.Flush();
    SocketWrite_PackV2(tcpWriter.GetMsgId(), tcpWriter.Bytes());
  } catch (const std::exception& e) {  // a disposed writer
    Disconnect(e.what(), XNetRet::WriteException);
  }
}
