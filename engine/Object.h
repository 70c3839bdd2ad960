#pragma once
// The base of every engine object: an instance id, a name and a destroyed flag.
// Owners hold objects by shared ownership; everyone else holds a Ref, which tests absent once
// the object is destroyed, so "null or destroyed" is one test.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Destroys the object at the end of the current frame (after delaySeconds of scaled time when
// given); a scene object takes its children and components with it. Null or already destroyed
// objects are ignored. Without a World the destroy happens at once.
void Destroy(Object* object, float delaySeconds = 0.0f);
// Destroys the object at once.
void DestroyImmediate(Object* object);
// Keeps a scene object (its root, for a child) alive across scene loads.
void DontDestroyOnLoad(Object* object);

// How the editor and the asset sweep treat an object (bit flags, as the engine numbers them).
enum class HideFlags : int {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  explicit Object(std::string name);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return mInstanceId; }
  // A component's name is its object's name, as in the engine.
  virtual const std::string& name() const { return mName; }
  virtual void set_name(std::string name) { mName = std::move(name); }
  bool IsDestroyed() const { return mDestroyed; }
  // A deferred destroy was asked for and has not yet taken effect: the object is still alive
  // (name lookups still find it) but is going.
  bool IsDestroyPending() const { return mDestroyPending && !mDestroyed; }
  HideFlags hideFlags() const { return mHideFlags; }
  void set_hideFlags(HideFlags flags) { mHideFlags = flags; }

 protected:
  // Marks the object destroyed; subclasses run their own destruction on top.
  void MarkDestroyed() { mDestroyed = true; }
  // The object's own destruction, run by DestroyImmediate; the base only marks the object.
  virtual void DestroyObject() { MarkDestroyed(); }
  friend void DestroyImmediate(Object* object);
  friend class World;

 private:
  int mInstanceId;
  std::string mName;
  bool mDestroyed = false;
  bool mDestroyPending = false;
  HideFlags mHideFlags = HideFlags::None;
};

// A weak handle to an engine object; absent when null, expired or destroyed. It keeps the
// pointer it was made from beside the weak one: engine objects live and die on the main
// thread, so a handle whose object has not expired still points at it, and Get() reads the
// use count instead of locking (a lock and its release are two atomic operations per read,
// which per-frame loops over many objects paid for nothing). Lock() still locks.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& object) : mObject(object), mRaw(object.get()) {}
  // From a live object held by shared ownership (every scene object and component is).
  Ref(T* object) {
    if (object) {
      if (auto shared = object->weak_from_this().lock()) {
        auto typed = std::static_pointer_cast<T>(shared);
        mRaw = typed.get();
        mObject = std::move(typed);
      }
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : mObject(other.Weak()), mRaw(other.Raw()) {}

  // The live object, or nullptr when absent.
  T* Get() const { return mRaw && !mObject.expired() && !mRaw->IsDestroyed() ? mRaw : nullptr; }
  std::shared_ptr<T> Lock() const {
    auto locked = mObject.lock();
    return locked && !locked->IsDestroyed() ? locked : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  const std::weak_ptr<T>& Weak() const { return mObject; }
  // The pointer the handle was made from, alive or not: only for making other handles.
  T* Raw() const { return mRaw; }
  void Reset() {
    mObject.reset();
    mRaw = nullptr;
  }

  // Identity of the referenced object, alive or not.
  bool SameAs(const Ref& other) const {
    return !mObject.owner_before(other.mObject) && !other.mObject.owner_before(mObject);
  }

 private:
  std::weak_ptr<T> mObject;
  T* mRaw = nullptr;
};

// True when the object exists and has not been destroyed.
template <class T>
bool IsAlive(const T* object) {
  return object != nullptr && !object->IsDestroyed();
}

}  // namespace engine
