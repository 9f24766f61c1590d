#pragma once
// The two kinds of global object of the app. Both keep their object alive across scene
// loads. The engine has no globals, so the class-wide accessors take the runtime they look
// in; the registered handle itself is class-wide and reads as empty once its component is
// destroyed (for example when the runtime that owned it ends).

#include <string>
#include <typeinfo>

#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"

// Created on demand: `instance(rt)` never returns empty.
template <class T>
class SingeltonBase : public plat::Component {
public:
    inline static plat::Ref<T> _instance;

    // The registered instance; else an active T in the loaded scenes; else a T on a new
    // object that survives scene loads (it carries none of the scene's configured values).
    static T& instance(plat::Runtime& rt) {
        if (T* t = _instance.get()) return *t;
        if (T* found = rt.findComponent<T>()) {
            _instance = found->template ref<T>();
            return *found;
        }
        plat::Object& holder = rt.createObject(hiddenObjectName(rt));
        rt.markSurvive(holder);
        T& made = holder.addComponent<T>();  // its creation step registers it
        if (!_instance) _instance = made.template ref<T>();
        return made;
    }

    void onCreate() override {
        plat::Object& self = object();
        runtime().markSurvive(self);
        // A component registered through instance() before its own creation step ran is
        // the instance, not a duplicate.
        if (T* registered = _instance.get(); registered && registered != static_cast<T*>(this)) {
            runtime().destroy(&self);
            return;
        }
        _instance = this->template ref<T>();
    }

private:
    static std::string hiddenObjectName(plat::Runtime& rt) {
        const auto* info = rt.types().template of<T>();
        return "(hidden) " + (info ? info->name() : std::string(typeid(T).name()));
    }
};

// Found, never created: `Instance(rt)` returns null (and logs) when no scene holds a T.
template <class T>
class SingletonNonDestructive : public plat::Component {
public:
    inline static plat::Ref<T> instance;

    static T* Instance(plat::Runtime& rt) {
        if (T* t = instance.get()) return t;
        if (T* found = rt.findComponent<T>()) {
            instance = found->template ref<T>();
            return found;
        }
        const auto* info = rt.types().template of<T>();
        const std::string name = info ? info->name() : std::string(typeid(T).name());
        rt.log().info("<color=#FFFF00><b>Instance for " + name + " not found!</b></color>");
        return nullptr;
    }

    void onCreate() override {
        plat::Object& self = object();
        runtime().markSurvive(self);
        if (T* registered = instance.get(); registered && registered != static_cast<T*>(this))
            runtime().destroy(&self);
    }
};
