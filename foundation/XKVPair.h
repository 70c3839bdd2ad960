#pragma once
// XKVPair: the small value record that constant tables are built from (the sorting-layer list,
// behaviour-tree, model-animation and resource-branch tables).

#include <cstdint>
#include <string>
#include <typeinfo>

#include "foundation/XSortingLayer.h"

struct XKVPair {
  int32_t id = 0;
  std::string name;
  const std::type_info* type = nullptr;  // the class a name stands for, or none
  std::string tips;
  bool boolean = false;
  XSortingLayer sortingLayer = XSortingLayer::Undefined;

  XKVPair() = default;
  XKVPair(int32_t i, std::string s) : id(i), name(std::move(s)) {}
  XKVPair(std::string s, const std::type_info& t) : name(std::move(s)), type(&t) {}
  XKVPair(int32_t i, bool b) : id(i), boolean(b) {}
  XKVPair(std::string s, XSortingLayer l) : name(std::move(s)), sortingLayer(l) {}
  // Text literals are names, not flags.
  XKVPair(int32_t i, const char* s) : XKVPair(i, std::string(s)) {}
  XKVPair(const char* s, const std::type_info& t) : XKVPair(std::string(s), t) {}
  XKVPair(const char* s, XSortingLayer l) : XKVPair(std::string(s), l) {}
};
