/*
 * Stores a march's line and crossings together with the distances derived from them. SetLine has
 * to run before SetCorss, which measures lineCorssEnter from moveBeginPos.
 */
#include "map/XMapLineMoverParam.h"

using engine::Vector3;

void XMapLineMoverParam::Clean() {
  moveBeginPos = moveEndPos = Vector3::zero();
  moveCoress1 = moveCoress2 = Vector3::zero();
  startFormLand = false;
  isAllCorssed = false;
  preCorssDistance = 0.01f;
}

void XMapLineMoverParam::SetLine(Vector3 begin, Vector3 end) {
  moveBeginPos = begin;
  moveEndPos = end;
  lineDistance = Vector3::Distance(begin, end);
}

void XMapLineMoverParam::SetCorss(Vector3 coress1, Vector3 coress2, bool bStartFormLand) {
  moveCoress1 = coress1;
  moveCoress2 = coress2;
  // Crossings (0, 0, 0) and (5, 0, 3) end as moveCoress1 = (5, 0, 3) and no second one.
  if (!IsCorssVisible(coress1) || !IsCorssVisible(coress2)) {
    moveCoress1 = coress2 != Vector3::zero() ? coress2 : coress1;
    moveCoress2 = Vector3::zero();
  }
  startFormLand = bStartFormLand;
  lineCorssEnter = Vector3::Distance(moveBeginPos, moveCoress1);
  lineCorssArea = IsCorssVisible(moveCoress2) ? Vector3::Distance(moveCoress1, moveCoress2) : 0;
}
