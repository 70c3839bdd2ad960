/*
 * Builds the status and node-base tables as lists in a fixed order, then derives from each list a
 * map for lookup by id or by name.
 */
#include "ai/XBehavTreeConst.h"

#include "ai/XBehavTreeComposite.h"
#include "ai/XBehavTreeCondition.h"
#include "ai/XBehavTreeTask.h"

namespace {

// The key is a pointer to the member to index by, and value picks what is stored. With emplace the
// first of two rows with equal keys wins.
template <class Map, class Rows, class Key, class Value>
Map Index(const Rows& rows, Key key, Value value) {
  Map map;
  for (const XKVPair& row : rows) map.emplace(row.*key, value(row));
  return map;
}

}  // namespace

std::vector<XKVPair> XBehavTreeConst::BTRunStatusList = {
    {XBTRunStatus::Error, "Error"},     {XBTRunStatus::None, "None"},
    {XBTRunStatus::Working, "Working"}, {XBTRunStatus::Success, "Success"},
    {XBTRunStatus::Failure, "Failure"},
};

// Initialisation within one source file follows the order of definition, so each list must stay
// above the map built from it.
std::map<int32_t, std::string> XBehavTreeConst::BTRunStatusIdNameDict = Index<std::map<int32_t, std::string>>(
    XBehavTreeConst::BTRunStatusList, &XKVPair::id, [](const XKVPair& row) { return row.name; });

std::vector<XKVPair> XBehavTreeConst::BTNodeBaseList = {
    {"XBehavTreeComposite", typeid(XBehavTreeComposite)},
    {"XBehavTreeDecorator", typeid(XBehavTreeDecorator)},
    {"XBehavTreeTask", typeid(XBehavTreeTask)},
    {"XBehavTreeCondition", typeid(XBehavTreeCondition)},
};

std::map<std::string, const std::type_info*> XBehavTreeConst::BTNodeBaseNameTypeDict =
    Index<std::map<std::string, const std::type_info*>>(XBehavTreeConst::BTNodeBaseList, &XKVPair::name,
                                                        [](const XKVPair& row) { return row.type; });
