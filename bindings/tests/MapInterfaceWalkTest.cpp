// The whole world map and models interface as the scripts see it: each of its classes offers
// exactly its listed members under its script name with their kinds, each enumeration its
// values, and the engine components among them compare by identity.
#include <gtest/gtest.h>

#include "bindings/tests/InterfaceWalk.h"

namespace {

using wrapstest::Listed;

// Pins what scripts may see of the map and model classes in one table, and hands that table to the
// checks inherited from InterfaceWalk. A row gives a script name, a kind and the names of that
// kind, so a class with members of several kinds takes several rows. One test holds the classes
// against the rows and then goes through the engine objects, and the other takes the enumeration
// values from the same table. Adjacent literals join into one string, so a line that is continued
// must end in a space: without it MODEL_TYPE_HIGH and MODEL_TYPE_LOW would fuse into one name.
const Listed kListed[] = {
    {"XModelAgent", "functions",
     "MoveToTrans MoveToPosition MoveStop"},
    {"XModelAgent", "read-write",
     "navAgent targetTransform targetPosition isMove"},
    {"cardxchapterTool", "functions",
     "LineAllItem ShowPos HideAllIcon ShowAllIcon HideAllLine ShowAllLine ShowAllTxt"},
    {"Tovrin.XModelConst", "new",
     "New"},
    {"Tovrin.XModelConst", "static functions",
     "GetModelType IsModelPartKey GetBoneId GetBoneName GetBoneMorphId GetBoneMorphName"},
    {"Tovrin.XModelConst", "static read-write",
     "boneMorphList"},
    {"Tovrin.XModelConst", "static read-only",
     "MODEL_LAYER_NAME MODEL_ACT_SPLIT MODEL_NAME_SPLIT MODEL_TYPE_DEFAULT MODEL_TYPE_HIGH "
     "MODEL_TYPE_LOW MODEL_TYPE_WORST MODEL_TYPE_COUNT MODEL_SUFFIX_HIGH MODEL_SUFFIX_LOW "
     "MODEL_SUFFIX_WORST MODEL_PART_BODY MODEL_PART_FACE MODEL_PART_HAIR MODEL_PART_WEAPON "
     "MODEL_PART_01 MODEL_BASE_ACT boneHeadName boneHead boneHandLName boneHandL boneHandLbackName "
     "boneHandLback boneHandRName boneHandR boneHandRbackName boneHandRback boneHandAlignName "
     "boneHandAlign boneRiderName1 boneRider1 morpHeadName morpHead morpNeckName morpNeck "
     "morpSpineName morpSpine morpSpine1Name morpSpine1 morpSpine2Name morpSpine2 morpLpperArmName "
     "morpLUpperArm morpLForearmName morpLForearm morpLHandName morpLHand morpRUpperArmName "
     "morpRUpperArm morpRForearmName morpRForearm morpRHandName morpRHand morpLThighName morpLThigh "
     "morpLCalfName morpLCalf morpLFootName morpLFoot morpRThighName morpRThigh morpRCalfName "
     "morpRCalf morpRFootName morpRFoot morpLClavicleName morpLClavicle morpRClavicleName "
     "morpRClavicle"},
    {"Tovrin.XModelConst", "constants",
     "MODEL_PART_COUNT=4"},
    {"Tovrin.XModelPartMeta", "functions",
     "Clear FindBonePoint AddBonePoint AddMorphObject OnHitEvent"},
    {"Tovrin.XModelPartMeta", "read-write",
     "metaPartKey metaPartNo BoneNameList BoneObjList morphObjectList OnAnimationHit"},
    {"Tovrin.XModelPartMeta", "delegate constructors",
     "funAnimationHit"},
    {"Tovrin.XModelMeta", "functions",
     "Clear AddAnimGroup FindAnimGroup"},
    {"Tovrin.XModelMeta", "read-write",
     "groupMainRoot groupMainBodyRoot animGroupKeyList animGroupPathList runtimeAnimId "
     "runtimeAnimGroupId runtimeAnimCtrl"},
    {"Tovrin.XModelAnim", "new",
     "New"},
    {"Tovrin.XModelAnim", "static functions",
     "IsIdleAnim IsIdleChild GetAnimId GetAnimName IsAnimNameSameId"},
    {"Tovrin.XModelAnim", "static read-write",
     "modelAnimNameDict modelAnimIdDict"},
    {"Tovrin.XModelAnim", "static read-only",
     "AnimStateName AnimStateSwitchName AnimStateAutoSwitchName AnimStateWaitInitName idle1Name "
     "run1Name walk1Name waiting1Name waiting2Name leisure1Name jump1Name seat1Name stand1Name "
     "beHit1Name dead1Name atk01Name atk02Name talk1Name jumpLoopName jumpStartName jumpEndName "
     "fishIdle1Name fishThrow1Name fishPull1Name kidnapIdle1Name kidnapWalk1Name kidnapAtk1Name "
     "kidnapCarry1Name sneakIdle1Name sneakWalk1Name sneakAtk1Name sneakReady1Name sneakRun1Name "
     "hbIdleName hbTakeName hbWalkName sprintStartName sprintLoopName sprintEndName dieStartName "
     "dieLoopName dieEndName standIdleName standRunName standWalkName setDownName setUpName "
     "setIdleName setLeisureName setTalk1Name setTalk2Name npcStand1Name npcDead1Name npcBeHit1Name "
     "npcAtk1Name npcSkill1Name show1Name riderIdle1Name riderRun1Name riderWalk1Name skillIdleName "
     "skillShowName skillHurtName skillDieName skillBlockName skillAttackName skill1Name skill2Name "
     "default_IdleId animIdleContent"},
    {"Tovrin.XModelAnim", "constants",
     "idle1=1 run1=11 walk1=21 waiting1=31 waiting2=32 leisure1=33 jump1=41 seat1=51 stand1=61 "
     "beHit1=71 dead1=81 atk01=62 atk02=63 talk1=91 jumpLoop=201 jumpStart=202 jumpEnd=203 "
     "fishIdle1=301 fishThrow1=302 fishPull1=303 kidnapIdle1=351 kidnapWalk1=352 kidnapAtk1=353 "
     "kidnapCarry1=354 sneakIdle1=401 sneakWalk1=402 sneakAtk1=403 sneakReady1=404 sneakRun1=405 "
     "hbIdle=451 hbTake=452 hbWalk=453 sprintStart=501 sprintLoop=502 sprintEnd=503 dieStart=601 "
     "dieLoop=602 dieEnd=603 standIdle=701 standRun=702 standWalk=703 setDown=801 setUp=802 "
     "setIdle=803 setLeisure=804 setTalk1=805 setTalk2=806 npcStand1=7001 npcDead1=7011 "
     "npcBeHit1=7021 npcAtk1=7031 npcSkill1=7041 show1=19001 riderIdBegin=20000 riderIdle1=20001 "
     "riderRun1=20011 riderWalk1=20021 riderIdEnd=29999 skillIdle=30001 skillShow=30002 "
     "skillHurt=30003 skillDie=30004 skillBlock=30005 skillAttack=30006 skill1=30011 skill2=30012"},
    {"Tovrin.XModelAnimGroup", "new",
     "New"},
    {"Tovrin.XModelAnimGroup", "static functions",
     "GetAnimGroupName GetAnimGroupNameSkill GetAnimGroupNameNpc GetAnimGroupNameGear GetAnimGroupId "
     "GetAnimGroupIdSkill GetAnimGroupIdNpc GetAnimGroupIdHGear IsAnimNameInGroup "
     "IsAnimNameInSkillGroup IsAnimNameInGearGroup"},
    {"Tovrin.XModelAnimGroup", "static read-write",
     "modelAnimGroupNameDict modelAnimGroupIdDict modelAnimGroupSkillNameDict "
     "modelAnimGroupSkillIdDict modelAnimGroupNpcNameDict modelAnimGroupNpcIdDict "
     "modelAnimGroupGearNameDict modelAnimGroupGearIdDict animGroupIdChildDict"},
    {"Tovrin.XModelAnimGroup", "static read-only",
     "groupAllName groupSceneName groupUIName groupFightName groupFishingName groupSneakName "
     "groupKidnapName groupSkillName groupJumpName groupHbName groupSprintName"},
    {"Tovrin.XModelAnimGroup", "constants",
     "groupAll=0 groupScene=1 groupUI=2 groupFight=3 groupFishing=4 groupSneak=5 groupKidnap=6 "
     "groupSkill=7 groupJump=8 groupHb=9 groupSprint=10"},
    {"Tovrin.XModelMorph", "read-write",
     "dicBodyMorphVal"},
    {"Tovrin.XModelMorphAsset", "new",
     "New"},
    {"Tovrin.XModelMorphAsset", "read-write",
     "data_name"},
    {"Tovrin.XSLGModelConst", "new",
     "New"},
    {"Tovrin.XSLGModelConst", "static functions",
     "FormatAssetClipName"},
    {"Tovrin.XSLGModelConst", "static read-only",
     "MODEL_LAYER_NAME MODEL_ACT_SPLIT MODEL_NAME_SPLIT"},
    {"Tovrin.XSLGModelMeta", "functions",
     "InitModelMeta OnModelMetaStart SetAnimRandFactor BakerCurAnimIsLoop SetCurBakeRunAnimId "
     "ResetBakeRunAnim SetBackerShadowVisible SetBackerShadowLight SetModelColor SetModelSpecular "
     "SetBackerHaloVisible SetHaloColor SetHaloScale AddBakerAnimMat FindBakerAnimMat "
     "RemoveBakerAnimMat PlayModelAnim UpdateModelSortingLayer ExChangeSorting SetBakerAnimLoop "
     "OnModelUpdateLoop AddAnimGroup FindAnimGroup"},
    {"Tovrin.XSLGModelMeta", "read-write",
     "modelRoot modelAnimMode modelIsInited modelMeshRenderList modelMeshFilterList "
     "animatorGroupIdList animatorGroupIdPathList animatorList runtimeAnimId runtimeAnimGroupId "
     "runtimeAnimCtrl bakerAnimIdList bakerAnimIdMatList bakerAnimTexSize bakerCurAnimId "
     "bakerPlayTime bakerPlayFrameIndex bakerAnimPlayMode bakerFrameDefault bakerPlayFps "
     "bakerAnimTransition bakerAnimTransitioning modelColor bakerAnimLooping bakerAnimLoopTime "
     "baseBakerAnimLoopTime bakerAnimLoopPassTime bakerAnimLoopIndex bakerAnimLoopIdList shadowObject "
     "shadowLight shadowColor shadowLightDir shadowFadeOut haloObject modelSortingLayer "
     "modelSortingOrderId bakerShadowMode haloVisible haloColor bakerMatBlock"},
    {"Tovrin.XSLGModelAnim", "new",
     "New"},
    {"Tovrin.XSLGModelAnim", "static functions",
     "GetAnimId GetAnimName IsAnimNameSameWithId IsIdleAnim IsIdleChild FindToBackAnimId "
     "IsAnimNeedBaker"},
    {"Tovrin.XSLGModelAnim", "static read-write",
     "modelAnimNameDict modelAnimIdDict baker_ModelAnimIdDict baker_ModelAnimTexSizeMax"},
    {"Tovrin.XSLGModelAnim", "static read-only",
     "AnimStateName AnimStateSwitchName AnimStateAutoSwitchName AnimStateWaitInitName idleName "
     "idle1Name idle2Name runName atkName walkName defName dieName default_IdleId "
     "baker_default_animId animIdleContent animToIdleContent"},
    {"Tovrin.XSLGModelAnim", "constants",
     "idle=1 idle1=2 idle2=3 run=11 atk=21 walk=31 defend=41 die=81"},
    {"Tovrin.XSLGModelAnimGroup", "new",
     "New"},
    {"Tovrin.XSLGModelAnimGroup", "static functions",
     "GetAnimGroupName GetAnimGroupId IsAnimIdInGroup"},
    {"Tovrin.XSLGModelAnimGroup", "static read-write",
     "modelAnimGroupNameDict modelAnimGroupIdDict animGroupIdChildDict"},
    {"Tovrin.XSLGModelAnimGroup", "static read-only",
     "groupAllName groupSceneName groupUIName"},
    {"Tovrin.XSLGModelAnimGroup", "constants",
     "groupAll=0 groupScene=1 groupUI=2"},
    {"Tovrin.XSLGAnimPlayMode", "enum values",
     "None=0 Loop=1 Once=2"},
    {"Tovrin.XSLGAnimShadowMode", "enum values",
     "None=0 Quad=1 Plane=2 Light=3"},
    {"Tovrin.XSpineMeta", "functions",
     "InitSpineMeta PlaySpineAnim SetSpineGray SetSpineFreeze SetSpineTimeScale "
     "SetSpineIgnoreTimeScale"},
    {"Tovrin.XSpineMeta", "read-write",
     "skinAnimation skinGraphic"},
    {"Tovrin.XHudBtn", "functions",
     "SetHudBtn"},
    {"Tovrin.XHudBtn", "read-write",
     "btnKey btnId btnTag"},
    {"Tovrin.XHudBtn", "read-only",
     "btnText"},
    {"Tovrin.XHudBtnRoot", "functions",
     "RebuildHudBtnList ApplyHudBtnWorks"},
    {"Tovrin.XHudBtnRoot", "read-write",
     "btnMode btnRootKey btnRootTag btnWorkSize btnWorkList hudBtnList"},
    {"Tovrin.XHudBtnRoot", "static read-only",
     "HudBtnName"},
    {"Tovrin.XHudBtnMode", "enum values",
     "None=0"},
    {"Tovrin.XAreaMaskMeta", "new",
     "New"},
    {"Tovrin.XAreaMaskMeta", "functions",
     "SetGrayMasks RebuildMasksGroup"},
    {"Tovrin.XAreaMaskMeta", "read-write",
     "grayMasks"},
    {"Tovrin.XSpriteAreaMask", "functions",
     "UpdateRenderMaterial"},
    {"Tovrin.XSpriteAreaMask", "read-write",
     "spriteRender areaMaskMeta areaGroupMask"},
    {"Tovrin.XMapCrossLine", "functions",
     "ClearCrossSharedMat SetCrossSharedMat SetCrossLineArgs DrawCrossLine"},
    {"Tovrin.XMapCrossLine", "read-write",
     "startPos endPos scaleHeightYorX scaleWidthSize _button1"},
    {"Tovrin.XMapLineMover", "functions",
     "SetMapCamFollow DisableMapLineMover ApplySceneMoveLinePos TestSceneMove SetSceneMoveLeftTime "
     "SceneMoveSpeedUp ApplySceneMove ApplyMovePos ApplyMoveCross"},
    {"Tovrin.XMapLineMover", "read-write",
     "onMapViewVisible onMapLineMoveStatus onMapLineMoveSpeedUp param mapWorld behavMask "
     "moveNearEndTime moveNearEndDistance isMoveBack isUseCurPos moveTotalTime moveLeftTime isWorking "
     "isMoving isVisible isSlowDown movePastTime realMovePastTime moveState _button1 _startPos _toPos"},
    {"Tovrin.XMapLineMover", "constants",
     "MapLineMoveStatus_End=0 MapLineMoveStatus_NearEnd=1"},
    {"Tovrin.XMapLine", "functions",
     "SetSceneLineArgs DrawSceneLine"},
    {"Tovrin.XMapLine", "read-write",
     "startPos endPos colorSet speedFactor moveBack scaleFactor sizeFactor sortingLayer "
     "sortingOrderId drawSceneLineOnce _button1"},
    {"Tovrin.XStageLine", "functions",
     "SetSceneLineArgs DrawSceneLine"},
    {"Tovrin.XStageLine", "read-write",
     "startPos endPos colorSet speedFactor moveBack scaleFactor sizeFactor sortingLayer "
     "sortingOrderId drawSceneLineOnce _button1"},
    {"Tovrin.XSceneLookAtCam", "read-write",
     "camToLook"},
    {"Tovrin.XHudFollow", "functions",
     "UpdateHudPosition"},
    {"Tovrin.XHudFollow", "read-write",
     "target targetCamera isFitTargetCollider hudCamera hudWorldPosition hudWorldOffset "
     "isFollowOnScreen hudLastLocalPosition hudLastWorldPosition"},
    {"Tovrin.XHudAnimator", "read-write",
     "moveTime moveLen moveCurve inflate inflateTime inflateCurve deflate deflateTime deflateCurve "
     "showAlpha showAlphaTime showAlphaCurve endAlpha endAlphaTime endAlphaCurve bParabola moveX topX "
     "topY"},
    {"Tovrin.XWorldMap", "functions",
     "SetCameraPosition SetMapCamFollow IsWorldPosInCamView IsWorldLineInCamCircle"},
    {"Tovrin.XWorldMap", "read-write",
     "onMapViewUpdate mapCamera mapSize mapViewExtraSize gridUnit tileUnit tileRadius decoTrunkSize "
     "decoGroupSize isMapActive isMapForceUpdate camFollowTrans mapCamMoveDelta mapViewCenter "
     "gridPosNow tilePosNow mapUpdating"},
    {"Tovrin.XMapTileMeta", "functions",
     "MapTileMatFind MapTileMatClear MapTileMatAdd MapCrossMatFind MapCrossMatClear MapCrossMatAdd "
     "MapEdgeMatFind MapEdgeMatClear MapEgdeMatAdd SetMatTexture SetCrossMatTexture SetEdgeMatTexture"},
    {"Tovrin.XMapTileMeta", "read-write",
     "mapTileMatList mapCrossMatList mapEdgeMatList mapTextureList egdeTextureList"},
    {"Tovrin.XMapViewVisible", "functions",
     "DisableMapViewVisible SetMapViewVisible SetWorldPosition"},
    {"Tovrin.XMapViewVisible", "read-write",
     "onMapViewVisible mapWorld behavMask debugTag isLine lineBegin lineEnd isVisible"},
    {"Tovrin.XMapFocus", "functions",
     "SetFocusEvent"},
    {"Tovrin.XMapFocus", "read-write",
     "onFocusEvent"},
    {"Tovrin.XMapFocus", "delegate constructors",
     "OnFocusEvent"},
    {"Tovrin.XMapBehav", "functions",
     "EnableMapBehav SetMapBehav PlayAttackEff"},
    {"Tovrin.XMapBehav", "read-write",
     "active behavMode mapWorld behavMask totalTime moveSpeed targetPos targetDistanceMin animId "
     "csModelMeta behavPastTime isVisible isAction isMoving effPastTime fireCnt bulletCnt"},
    {"Tovrin.XMapSubCamera", "functions",
     "UpdateCameraSetting UpdateCamera UpdateCameraVisible"},
    {"Tovrin.XMapSubCamera", "read-only",
     "SubCamera"},
    {"Tovrin.XMapBullet", "functions",
     "SetBulletParam"},
    {"Tovrin.XMapBullet", "read-write",
     "time start end g"},
    {"Tovrin.XViewSeeker", "functions",
     "SetSeeker IsInView SetVisible SetDistance"},
    {"Tovrin.XViewSeeker", "read-write",
     "onBecameVisible onRunVisible onRunInVisible targetCamera"},
    {"Tovrin.XViewSeeker", "delegate constructors",
     "OnRunInVisible OnRunVisible OnBecameVisible"},
    {"Tovrin.XTralvoDollyCart", "functions",
     "DollyCartMove SetDollyCartPosition"},
    {"Tovrin.XTralvoDollyCart", "read-write",
     "dollyPath dollyPosUnits dollyMoveNearMin dollyMoveToPos dollyMoveAutoSpeed dollyMoveType "
     "dollyMoveSpeed dollyMoveDuration dollyMoveEase"},
    {"Tovrin.XTralvoDollyCart", "read-only",
     "dollyPosition dollyMoving dollyMoveDir dollyMoveRange dollyMovePastTime dollyMoveBegin "
     "awakeInit"},
    {"Tovrin.XStageGroundMeta", "functions",
     "FindGroundDataByIndex AddGroundData"},
    {"Tovrin.XStageGroundMeta", "read-write",
     "lisGroundData groundName groundOffset groundRect"},
    {"Tovrin.XStageGroundMeta", "read-only",
     "Count"},
    {"Tovrin.XCityViewVisible", "functions",
     "SetBehavMask SetMapViewFunc SetVisibleMandatory"},
    {"Tovrin.XCityViewVisible", "read-write",
     "onMapViewVisible cityCamera isVisible cityCameraVisible"},
    {"Tovrin.BirdAction", "functions",
     "SetActive"},
    {"Tovrin.BirdAction", "read-write",
     "rigid target flyType maxSpeed maxTurnSpeed isActive"},
    {"Tovrin.XAnimationControl", "functions",
     "Play Pause UpdateLayer PlayAnim PauseAnim"},
    {"Tovrin.XAnimationControl", "read-write",
     "modelSortingLayer"},
    {"Tovrin.ScriptableObjectDictionary_Tovrin_XModelConst_BodyPartType_float", "new",
     "New"},
    {"Tovrin.ScriptableObjectDictionary_Tovrin_XModelConst_BodyPartType_float", "read-write",
     "keys values Target"},
    {"Tovrin.XMapBehav.XMapBehavMode", "enum values",
     "mapBehavIdle=0 mapBehavAttack=1"},
};

// Engine objects: they compare by identity.
const char* const kEngineObjects[] = {
    "XModelAgent",
    "cardxchapterTool",
    "Tovrin.XModelPartMeta",
    "Tovrin.XModelMeta",
    "Tovrin.XModelMorph",
    "Tovrin.XModelMorphAsset",
    "Tovrin.XSLGModelMeta",
    "Tovrin.XSpineMeta",
    "Tovrin.XHudBtn",
    "Tovrin.XHudBtnRoot",
    "Tovrin.XSpriteAreaMask",
    "Tovrin.XMapCrossLine",
    "Tovrin.XMapLineMover",
    "Tovrin.XMapLine",
    "Tovrin.XStageLine",
    "Tovrin.XSceneLookAtCam",
    "Tovrin.XHudFollow",
    "Tovrin.XHudAnimator",
    "Tovrin.XWorldMap",
    "Tovrin.XMapTileMeta",
    "Tovrin.XMapViewVisible",
    "Tovrin.XMapFocus",
    "Tovrin.XMapBehav",
    "Tovrin.XMapSubCamera",
    "Tovrin.XMapBullet",
    "Tovrin.XViewSeeker",
    "Tovrin.XTralvoDollyCart",
    "Tovrin.XStageGroundMeta",
    "Tovrin.XCityViewVisible",
    "Tovrin.BirdAction",
    "Tovrin.XAnimationControl",
    "Tovrin.ScriptableObjectDictionary_Tovrin_XModelConst_BodyPartType_float",
};

// Both tests run on this fixture, which adds no state or helper of its own: CheckClasses,
// CheckComparesByIdentity and CheckEnumerations come from InterfaceWalk. GoogleTest builds a new
// fixture object for each test, so nothing that one test stores in it carries over to the other.
// The tables above are constants at namespace scope, which lets the two tests share them without
// depending on the order in which they run.
struct MapInterface : wrapstest::InterfaceWalk {
  // The base has to be given a name, and the fixtures in these tests each pass a different one:
  // "mapinterface" here, "mapmodelwraps" and "modelwraps" elsewhere. Keep the name distinct when a
  // fixture is copied.
  MapInterface() : InterfaceWalk("mapinterface") {}
};

// A member that is added, removed, renamed or moved to another kind in the bindings has to be
// matched by an edit of its row in kListed. Moving a member from "read-write" to "read-only", for
// example, means taking the name out of one row and putting it in the other, as XHudBtn shows with
// btnText kept apart from btnKey, btnId and btnTag. The static kinds are separate as well:
// HudBtnName stands under "static read-only", not under "read-only".
TEST_F(MapInterface, EveryClassOffersExactlyItsListedMembers) {
  // The numbers are the distinct types in the table, not its rows: 39 names that have member rows
  // and 4 that have an "enum values" row. Tovrin.XModelConst fills five rows (new, static
  // functions, static read-write, static read-only, constants) and still counts once. The four
  // enumerations are XSLGAnimPlayMode, XSLGAnimShadowMode, XHudBtnMode and XMapBehavMode. Adding a
  // class or an enumeration to kListed therefore means raising the matching number here, while
  // adding a further row for a class already present leaves both as they are.
  CheckClasses(kListed, 39, 4);
  // This list has 32 of the 39 classes. The seven left out are XModelConst, XModelAnim,
  // XModelAnimGroup, XSLGModelConst, XSLGModelAnim, XSLGModelAnimGroup and XAreaMaskMeta. Having a
  // "new" row does not decide it: those seven have one, but so do XModelMorphAsset and the
  // ScriptableObjectDictionary class, which are in the list. A new component needs an entry in
  // kEngineObjects besides its rows in kListed, since this call is not given the other table.
  CheckComparesByIdentity(kEngineObjects);
}

// The whole table goes in, although just four of its types have an "enum values" row. In such a
// row a word is a name, an equals sign and a number, so "None=0 Loop=1 Once=2" stands for three
// values of XSLGAnimPlayMode, and XHudBtnMode has the single value None=0. An enumeration nested
// in a class is listed under its full path, as with Tovrin.XMapBehav.XMapBehavMode. The
// "constants" rows use the same notation but belong to classes, for instance MODEL_PART_COUNT=4.
TEST_F(MapInterface, EveryEnumerationReadsItsListedValues) { CheckEnumerations(kListed); }

}  // namespace
