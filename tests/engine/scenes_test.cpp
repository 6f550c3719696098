// Scene life cycle: order of the events, hidden scenes removed on request.
#include <gtest/gtest.h>

#include "support/TestEngine.h"

using namespace plat;
using testing_support::TestEngine;

namespace {
struct Logged : Scene {
  std::string name;
  std::vector<std::string> *log;
  std::function<void(Phase)> onHide;
  Logged(std::string n, std::vector<std::string> *l)
      : name(std::move(n)), log(l) {}
  void create() override { log->push_back(name + " create"); }
  void show(Phase p) override {
    log->push_back(name + (p == Phase::Will ? " show will" : " show did"));
  }
  void hide(Phase p) override {
    log->push_back(name + (p == Phase::Will ? " hide will" : " hide did"));
    if (onHide)
      onHide(p);
  }
  void destroy() override { log->push_back(name + " destroy"); }
};
} // namespace

TEST(Scenes, TransitionOrderAndRemovalOfHiddenScenes) {
  TestEngine t;
  std::vector<std::string> log;
  auto &s = t->scenes();
  s.registerScene("a", [&] { return std::make_unique<Logged>("a", &log); });
  s.registerScene("b", [&] {
    auto sc = std::make_unique<Logged>("b", &log);
    // Like the race: leaving asks for every hidden scene to go, itself
    // included.
    sc->onHide = [&](Phase) { t->scenes().removeHidden(); };
    return sc;
  });
  s.gotoScene("a");
  s.gotoScene("b");
  EXPECT_EQ(s.currentName(), "b");
  EXPECT_TRUE(s.exists("a")); // kept until someone asks
  s.gotoScene("a");
  EXPECT_EQ(log, (std::vector<std::string>{
                     "a create", "a show will", "a show did", "a hide will",
                     "b create", "b show will", "a hide did", "b show did",
                     "b hide will", "a show will", "b hide did", "a show did",
                     "b destroy"}));
  EXPECT_FALSE(s.exists("b"));
  log.clear();
  s.gotoScene("b"); // created afresh
  EXPECT_EQ(log.front(), "a hide will");
  EXPECT_EQ(log[1], "b create");
}

TEST(Scenes, ChangeRequestedDuringATransitionRunsAfterIt) {
  TestEngine t;
  std::vector<std::string> log;
  t->scenes().registerScene("a", [&] {
    auto sc = std::make_unique<Logged>("a", &log);
    sc->onHide = [&](Phase p) {
      if (p == Phase::Will)
        t->scenes().gotoScene("c");
    };
    return sc;
  });
  t->scenes().registerScene(
      "b", [&] { return std::make_unique<Logged>("b", &log); });
  t->scenes().registerScene(
      "c", [&] { return std::make_unique<Logged>("c", &log); });
  t->scenes().gotoScene("a");
  t->scenes().gotoScene("b");
  EXPECT_EQ(t->scenes().currentName(), "c");
}
