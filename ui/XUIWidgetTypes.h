#pragma once
// Makes the listeners, styles, drag, widgets, list relay, nested view, scroll bar and
// rectangle mask known to the engine layer by class name, each filled from its stored fields.
// XUITypes::Register runs it.

class XUIWidgetTypes {
 public:
  static void Register();
};
