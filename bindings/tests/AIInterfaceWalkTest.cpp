// The whole AI, movement and navigation interface as the scripts see it: each of its classes
// offers exactly its listed members under its script name with their kinds, each enumeration its
// values, and the engine components compare by identity.
#include <gtest/gtest.h>

#include "ai/XAIMoveThread.h"
#include "ai/XPathGridSafeData.h"
#include "ai/XPathGridThread.h"
#include "bindings/tests/InterfaceWalk.h"

namespace {

using wrapstest::Listed;

// The tests compare the script interface with one table, read by both the class walk and the
// enumeration walk. Each row holds a script name, a kind and the members of that kind as one
// space-separated string; enumeration values and constants are written as name=value. A class
// takes one row per kind, so XBezier has four. Where a string is split over source lines the
// compiler joins the pieces as they stand, so every piece but the last must end in a space, or two
// names would fuse into one that no class offers. Between tests the fixture drops the singletons
// that would otherwise outlive it.
const Listed kListed[] = {
    {"Tovrin.XBezier", "new", "New"},
    {"Tovrin.XBezier", "functions", "SetCurve NextPos GetVerTexArr"},
    {"Tovrin.XBezier", "static functions", "GetPoint GetFirstDerivative EvalAll"},
    {"Tovrin.XBezier", "static read-write", "null_v"},
    {"Tovrin.XBehavTreeConst", "new", "New"},
    {"Tovrin.XBehavTreeConst", "static read-write",
     "BTRunStatusList BTRunStatusIdNameDict BTNodeBaseList BTNodeBaseNameTypeDict"},
    {"Tovrin.XBehavTreeManager", "functions",
     "PrintMgrLog ClearBehavTreePool OnBTAgentRemove OnBTAgentInsert OnBTAgentModify OnBTAgentRun"},
    {"Tovrin.XBehavTreeManager", "read-write", "btPrintMgrLog btAgentMaxId btAgentDict"},
    {"Tovrin.XBehavTreeManager", "read-only", "btTreeConfig"},
    {"Tovrin.XBehavTreeAgent", "functions",
     "BTAgentDestroy BTAgentRemove BTAgentInsert SetBTAgentId IsBTAgentRegisted BTAgentModifyParam"},
    {"Tovrin.XBehavTreeAgent", "read-write",
     "btManager btBundlePath btFileName btStepTime btAgentId btAgentMeta btLogLevel"},
    {"Tovrin.XBehavTreeMeta", "new", "New"},
    {"Tovrin.XBehavTreeMeta", "functions",
     "TryCreate ClearBTMeta DestroyBTTreeClass DestroyBTLuaTable InitBTLuaTable HasAITarget HasAtkTarget "
     "IsAtkInRange"},
    {"Tovrin.XBehavTreeMeta", "read-write",
     "btLogLevel btTreeClass btLua btMetaIndex btMetaId btMetaPosition btAITarget btAtkTarget"},
    {"Tovrin.XBehavTreeLogLevel", "enum values",
     "LogNone=1 LogTreeBegin=2 LogEvaluate=4 LogPass=8 LogCond=16 LogRun=32 LogRunEnd=64 LogEnter=128 "
     "LogExecute=256 LogExit=512 LogSelector=1024 LogSequence=2048 LogParallelOr=4096 LogParallelAnd=8192 "
     "LogIfElse=16384 LogTaskDebug=32650 LogAll=65535"},
    {"Tovrin.XAIMoveAgent", "functions",
     "IsAIAgentRegisted AIAgentStopMove AIAgentFreeze AIAgentStartMove AIAgentModifyParam IsSameMoveTarget "
     "GetMoveTargetPosition"},
    {"Tovrin.XAIMoveAgent", "read-write",
     "moveManager moveTo moveTarget movePos moveAgentIndex moveAgentId flockReynoldAgentParam rvo2DAgentParam"},
    {"Tovrin.XAIMoveAgent", "read-only", "agentEvent"},
    {"Tovrin.XAIMoveTo", "enum values", "TargetObject=0 TargetPosition=1"},
    {"Tovrin.XAIMoveManager", "functions",
     "OnAiStyleDictCreate FindAIAgentMeta OnAIAgentRemove OnAIAgentInsert OnAIAgentModify OnAIAgentFreeze "
     "OnAIAgentMove ApplyParamToAllAgents ApplyStyleParam Test GetRVO2DSpeed ObstaclesApply PrintLog"},
    {"Tovrin.XAIMoveManager", "read-write",
     "printLog aiMgrTag flockReynoldParam rvo2DParam aiMoveObstacles moveAgentMaxId moveAgentList moveMetaList "
     "_button1 aiMgrStyle"},
    {"Tovrin.XAIStyle", "enum values", "None=0 Empty=1 FlockReynold=2 RVO2D=3"},
    {"Tovrin.XAIStyleFlockReynoldParam", "new", "New"},
    {"Tovrin.XAIStyleFlockReynoldParam", "read-write", "updateStepCount agentParam"},
    {"Tovrin.XAIStyleFlockReynoldAgentParam", "new", "New"},
    {"Tovrin.XAIStyleFlockReynoldAgentParam", "functions", "CopyAgentParam"},
    {"Tovrin.XAIStyleFlockReynoldAgentParam", "read-write",
     "moveStyle moveSpeed rotateSpeed randomRangeMin randomRangeMax randomForce separateRange separateForce "
     "alignRange alignForce centerRange centerForce limitWorldPosMinY limitWorldPosMaxY limit2DWorldFlag "
     "limit2DWorldPosX limit2DWorldPosY limit2DWorldPosZ"},
    {"Tovrin.XAIStyleFlockReynold", "enum values", "None=0 Seek=1 Flocking=2"},
    {"Tovrin.XAIStyleRVO2DParam", "new", "New"},
    {"Tovrin.XAIStyleRVO2DParam", "read-write", "runtimeStep moveStep stepRunCount stepThreadCount agentParam"},
    {"Tovrin.XAIStyleRVO2DAgentParam", "new", "New"},
    {"Tovrin.XAIStyleRVO2DAgentParam", "functions", "CopyAgentParam"},
    {"Tovrin.XAIStyleRVO2DAgentParam", "read-write",
     "neighborDist maxNeighbors timeHorizon timeHorizonObst radius maxSpeed velocity printAgentLog colliderLayer "
     "colliderWith colliderPriority colliderMass trafficMaxNeighbors trafficAttenVelocity trafficMinAtten "
     "autoFaceDir stopRadius stopMass stopRadius_default freeze"},
    {"Tovrin.XAIStyleRVO2DLayer", "enum values",
     "Default=1 Obstacle=2 Layer2=4 Layer3=8 Layer4=16 Layer5=32 Layer6=64 Layer7=128 Layer8=256 Layer9=512 "
     "Layer10=1024 Layer11=2048 Layer12=4096 Layer13=8192 Layer14=16384 Layer15=32768 Layer16=65536 "
     "Layer17=131072 Layer18=262144 Layer19=524288 Layer20=1048576 Layer21=2097152 Layer22=4194304 "
     "Layer23=8388608 Layer24=16777216 Layer25=33554432 Layer26=67108864 Layer27=134217728 Layer28=268435456 "
     "Layer29=536870912 Layer30=1073741824 Layer31=-2147483648 All=65535"},
    {"Tovrin.XAIMoveAgentEvtMgr", "new", "New"},
    {"Tovrin.XAIMoveAgentEvtMgr", "functions", "EventReg_WayCurve"},
    {"Tovrin.XAIMoveObstacle", "new", "New"},
    {"Tovrin.XAIMoveObstacle", "functions", "IsValidObstacle"},
    {"Tovrin.XAIMoveObstacle", "read-write",
     "obstacleTag obstacleCollider obstacleMeta obstacleBounding obstacleWorking"},
    {"Tovrin.XWayCurveMeta", "functions",
     "Clear GetWayPathByIndex GetWayPathByTag GetWayPathNodeCount GetWayPathPointCount GetWayNodePointCount "
     "FindWayNodePosByIndex InitWayCurveStart FindWayIndexByTag GetWayNodePosition"},
    {"Tovrin.XWayCurveMeta", "read-write", "wayPosOffset wayPaths"},
    {"Tovrin.XWayCurveMeta", "read-only", "Count"},
    {"Tovrin.XWayPointWorker", "functions", "ClearNodePathMove PauseWayPointWork SetWayPointWork"},
    {"Tovrin.XWayPointWorker", "read-write",
     "onCityViewVisible onCityWayMoveStatus onWorkerTurn wayPointMeta runCountPerFrame isWorkActive nodeBeginKey "
     "nodeEndKey nodeBeginIndex nodeEndIndex nodePathDistance nodePathIndex nodePathIsMoveBack nodePaths moveMode "
     "moveLeftTime moveTotalLength moveTotalTime moveBeginPos moveEndPos movePastTime isInit isVisible isMoving "
     "isPathFinding moveSpeed"},
    {"Tovrin.XWayPointMeta", "functions", "InitWayNodeKeyIndexDict FindWayNodeIndex FindNodePosByKey GetNodePosition"},
    {"Tovrin.XWayPointMeta", "read-write", "wayNodes wayNodePosOffset wayNodeIndexByKey"},
    {"Tovrin.XWayPointMeta", "read-only", "Count"},
    {"Tovrin.XWayPointMoveMode", "enum values", "wayPointMoveOnce=0 wayPointMovePingPong=1"},
    {"Tovrin.XMoveMeta", "read-write",
     "onMoveEnd moveLeftTime moveTotalLength moveTotalTime moveBeginPos movePastTime isMoving isVisible moveSpeed "
     "moveTarPos"},
    {"Tovrin.XPathGridConst", "new", "New"},
    {"Tovrin.XPathGridConst", "static functions", "IsCellObstacle"},
    {"Tovrin.XPathGridConst", "static read-write", "PathCellClosedVal PathCellLayerNone PathCellLayerObstacle"},
    {"Tovrin.XPathGridConst", "constants", "PathResultError=-1 PathResultNone=0 PathResultWorking=1 PathResultOk=2"},
    {"Tovrin.XPathGridAgent", "functions",
     "IsPathGridAgentRegisted PathGridAgentRemove PathGridRequest ClearPathCell OnPathGridAgentDone"},
    {"Tovrin.XPathGridAgent", "read-write",
     "onPathGridAgentStatus pathGridMgr cellBeginX cellBeginY cellEndX cellEndY pathGridAgentId cellPathIndex "
     "cellPathIsMoveBack pathResultRet pathResultDistance pathResultPoints"},
    {"Tovrin.XPathGridManager", "functions",
     "IsPathGridValid OnPathGridAgentRemove OnPathGridAgentInsert OnPathGridAgentUpdate GetRandCellCoord"},
    {"Tovrin.XPathGridManager", "read-write",
     "pathGridMgrTag pathGridMeta threadCount runtimeStep stepCalcMax isInitStarted"},
    {"Tovrin.XPathGridManager", "read-only", "pathGridSafeData pathGridThreadMgr"},
    {"Tovrin.XPathGridMeta", "functions", "InitGridCellIndexDict FindCellMeta FindCellMetaIndex"},
    {"Tovrin.XPathGridMeta", "read-write", "gridRow gridCol cellSize cellMetas cellMetaIndexDict"},
    {"Tovrin.XPathGridResult", "new", "New"},
    {"Tovrin.XPathGridResult", "functions", "SetPathGridRet IsPathGridResultDone IsPathGridResultOk"},
    {"Tovrin.XPathGridResult", "read-write", "ret pathDistance pathPoints"},
    {"Tovrin.XPathGridPos", "new", "New"},
    {"Tovrin.XPathGridPos", "read-write", "cellX cellY cellPosition"},
    {"Tovrin.XWayMeshExtrusion", "functions",
     "GetExtrusSegsArgsAt IsValidExtrusion InitWayExtrusion OnUpdateTimer RebuildExtrusion FindExtrusSegArgs "
     "GetWayPathMeta"},
    {"Tovrin.XWayMeshExtrusion", "read-write",
     "wayMeta wayTag extrusCombine extrusSpacing extrusMat extrusUvScaleOffset extrusUvOffsetSetTime extrusSegsArgs "
     "extrusShape2D extrusRebuildExtrusion"},
    {"Tovrin.XWayMeshExtrusion", "static read-only", "trashRootName extrusRootName extrusSegmentName"},
    {"Tovrin.XWayMeshExtrusSegArgs", "new", "New"},
    {"Tovrin.XWayMeshExtrusSegArgs", "read-write", "segColor"},
    {"Tovrin.XAgentBaseEvtMgr", "new", "New"},
    {"Tovrin.XAgentBaseEvtMgr", "functions", "Destroy SetEvtFactory OnUpdate RegistEvent RemoveEvent"},
};

// Engine components: they compare by identity.
const char* const kEngineComponents[] = {
    "Tovrin.XBehavTreeManager", "Tovrin.XBehavTreeAgent", "Tovrin.XAIMoveAgent",     "Tovrin.XAIMoveManager",
    "Tovrin.XWayCurveMeta",     "Tovrin.XWayPointWorker", "Tovrin.XWayPointMeta",    "Tovrin.XMoveMeta",
    "Tovrin.XPathGridAgent",    "Tovrin.XPathGridManager", "Tovrin.XPathGridMeta",   "Tovrin.XWayMeshExtrusion"};

// A new fixture object is built for each test, so both walks start from their own script state and
// the destructor below runs after each of them. The state and the checking methods come from
// InterfaceWalk; this type adds only the clean-up that the AI and navigation code needs, because
// its singletons belong to the process and not to the fixture.
struct AIInterface : wrapstest::InterfaceWalk {
  AIInterface() : InterfaceWalk("aiinterface") {}
  // A derived destructor's body runs before its base is destroyed, so the singletons go while the
  // script state held by InterfaceWalk still exists. Moving these calls to a point after the
  // base's destruction would reverse that. Neither test creates the singletons by name, so the
  // calls have to work whether or not an instance was made during the test. A new process-wide
  // singleton in this area needs its own call here, or its contents carry over into the next test.
  ~AIInterface() override {
    XAIMoveThreadMgr::DestroyInstance();
    // The path grid's thread manager is destroyed before the data dictionary in the next
    // statement, so the dictionary is still there while the manager shuts down. Keep this order
    // when adding calls.
    XPathGridThreadMgr::DestroyInstance();
    XSafeDataDict<XPathGridSafeData>::DestroyInstance();
  }
};

// A table row and its wrapper have to change together: a member added to a class without being
// listed here breaks the "exactly" of this test just as a removed one does. The same goes for a
// change of kind, for example a read-write field such as moveSpeed becoming read-only, which means
// moving its name to another row.
TEST_F(AIInterface, EveryClassOffersExactlyItsListedMembers) {
  // The numbers are how many distinct classes and how many enumerations the table names, and a
  // class with several rows counts once. Here 26 classes run from XBezier to XAgentBaseEvtMgr, and
  // the 6 enumerations are XBehavTreeLogLevel, XAIMoveTo, XAIStyle, XAIStyleFlockReynold,
  // XAIStyleRVO2DLayer and XWayPointMoveMode. Adding or dropping a class changes a number as well
  // as the rows; adding a row to a class already listed does not.
  CheckClasses(kListed, 26, 6);
  // Twelve of the 26 classes are in this second list. The others, such as the parameter blocks,
  // path results and constant holders, are left out because they are not engine components, so a
  // new component class has to be added in both places.
  CheckComparesByIdentity(kEngineComponents);
}

// Values are compared as signed 32-bit numbers, which is why Layer31, the top bit, is listed as
// -2147483648 and not 2147483648. Combined values are listed as their sums: LogTaskDebug=32650 is
// 2 + 8 plus every power of two from 128 to 16384, so it leaves out 1, 4, 16, 32 and 64. All=65535
// in XAIStyleRVO2DLayer covers the low sixteen bits, Default to Layer15, and not Layer16 and
// above.
TEST_F(AIInterface, EveryEnumerationReadsItsListedValues) { CheckEnumerations(kListed); }

}  // namespace
