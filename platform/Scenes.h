// Scenes reached by name, each with create, show, hide and destroy.
//
// gotoScene(name) from outside a transition runs at once, in this order:
//   old.hide(Will), [new.create], new.show(Will), old.hide(Did), new.show(Did).
// A request made during a transition runs when it ends. removeHidden() destroys
// every scene that is not the current one; asked for during a transition it
// runs when the transition ends.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace plat {

enum class Phase { Will, Did };

class Scene {
public:
  virtual ~Scene() = default;
  virtual void create() {}
  virtual void show(Phase) {}
  virtual void hide(Phase) {}
  virtual void destroy() {}
  Group &view() { return *view_; }
  GroupPtr viewPtr() { return view_; }

private:
  friend class Scenes;
  GroupPtr view_;
};

class Scenes {
public:
  using Factory = std::function<std::unique_ptr<Scene>()>;

  explicit Scenes(Display &display) : display_(display) {}
  void registerScene(const std::string &name, Factory factory);
  void gotoScene(const std::string &name);
  void removeHidden();
  const std::string &currentName() const {
    return current_;
  } // "" before the first
  Scene *current();
  Scene *find(const std::string &name); // an existing (created) scene or null
  bool exists(const std::string &name) const { return live_.count(name) > 0; }
  // Life-cycle calls so far, e.g. "tracks:hide:will", for tests and the log.
  std::function<void(const std::string &)> onLifecycle;

private:
  void runTransition(const std::string &name);
  void destroyHidden();
  Display &display_;
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::unique_ptr<Scene>> live_;
  std::string current_;
  bool inTransition_ = false;
  std::vector<std::string> queued_;
  bool removeHiddenQueued_ = false;
};

} // namespace plat
