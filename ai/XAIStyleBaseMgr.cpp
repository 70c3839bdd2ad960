/*
 * Checks that a style still belongs to its crowd's current choice, and sets that crowd.
 */
#include "ai/XAIStyleBaseMgr.h"

#include "ai/XAIMoveManager.h"

bool XAIStyleBaseMgr::IsAIStyleValid() {
  const XAIMoveManager* manager = aiMoveMgr.Get();
  return manager && manager->aiMgrStyle() == aiStyle;
}

void XAIStyleBaseMgr::SetXAIMoveMgr(XAIMoveManager* manager) { aiMoveMgr = engine::Ref<XAIMoveManager>(manager); }
