// Arbitrary bytes as a behaviour-tree configuration: the typed reader, then the tree builder
// (node kinds, type arguments, duplicate ids, linking with its cycle and depth checks).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeConfigJson.h"
#include "foundation/XJsonUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = XJsonUtil::DoJsonDecode<XBehavTreeConfig_Json>(text);
  if (!parsed) return 0;
  XBehavTree tree;
  volatile bool built = tree.CreateBehavTreeFromConfig(*parsed);
  volatile int32_t nodes = tree.NodeCount();
  (void)built;
  (void)nodes;
  tree.Destroy();
  return 0;
}
