// The runtime's searches by tag and by class answer from an index of live
// objects; these tests hold them to what a depth-first walk of the scene
// answers, step by step, through everything that changes which objects are
// live: activation, deactivation (also by a parent), creation, destruction,
// re-tagging, re-parenting, copies, components added and destroyed, outside
// a frame and in the middle of one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "tests/support/EngineRuntime.h"

namespace {

class Base : public eng::Component {};
class Derived : public Base {};
class Other : public eng::Component {};

// Runs what the test gives it from inside the frame.
class Probe : public eng::Component {
 public:
  std::function<void()> onUpdate;
  void update() override {
    if (onUpdate) onUpdate();
  }
};

// On activation, notes what the searches find at that moment.
class Seeker : public eng::Component {
 public:
  std::function<void(Seeker&)> onActivate;
  void onEnable() override {
    if (onActivate) onActivate(*this);
  }
};

// What a walk of the scene finds: objects active in the hierarchy, depth
// first in scene order.
void walk(const eng::Object& o, std::vector<const eng::Object*>& out) {
  if (!o.activeInHierarchy()) return;
  out.push_back(&o);
  for (auto& c : o.children()) walk(*c, out);
}

std::vector<const eng::Object*> liveObjects(const eng::Runtime& rt) {
  std::vector<const eng::Object*> out;
  for (auto& r : rt.roots()) walk(*r, out);
  return out;
}

template <class T>
T* walkForType(const eng::Runtime& rt) {
  for (const eng::Object* o : liveObjects(rt))
    if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

std::string nameOf(const eng::Object* o) { return o ? o->path() : "(none)"; }
template <class T>
std::string nameOf(const T* c) {
  return c ? c->object().path() + " #" + std::to_string([c] {
               size_t i = 0;
               for (auto& k : c->object().components()) {
                 if (k.get() == c) break;
                 ++i;
               }
               return i;
             }())
           : "(none)";
}

std::vector<std::string> names(const std::vector<const eng::Object*>& v) {
  std::vector<std::string> out;
  out.reserve(v.size());
  for (auto* o : v) out.push_back(o->path());
  return out;
}
std::vector<std::string> names(const std::vector<eng::Object*>& v) {
  return names(std::vector<const eng::Object*>(v.begin(), v.end()));
}

// Every search against the walk.
void expectAsWalk(eng::Runtime& rt, const std::string& when) {
  SCOPED_TRACE(when);
  const std::vector<const eng::Object*> live = liveObjects(rt);
  for (const char* tag : {"A", "B", "C", "Untagged", "Nobody"}) {
    std::vector<const eng::Object*> tagged;
    for (auto* o : live)
      if (o->tag() == tag) tagged.push_back(o);
    EXPECT_EQ(names(rt.findAllWithTag(tag)), names(tagged)) << "tag " << tag;
    EXPECT_EQ(nameOf(rt.findWithTag(tag)), nameOf(tagged.empty() ? nullptr : tagged.front())) << "tag " << tag;
  }
  EXPECT_EQ(nameOf(rt.findObjectOfType<Base>()), nameOf(walkForType<Base>(rt)));
  EXPECT_EQ(nameOf(rt.findObjectOfType<Derived>()), nameOf(walkForType<Derived>(rt)));
  EXPECT_EQ(nameOf(rt.findObjectOfType<Other>()), nameOf(walkForType<Other>(rt)));
  EXPECT_EQ(nameOf(rt.findObjectOfType<Probe>()), nameOf(walkForType<Probe>(rt)));
  // By the registered class, and by the name of a class the registry does
  // not know (Probe), as the minimap asks.
  for (const std::string& cls : {std::string("Other"), std::string("Derived"), std::string(typeid(Probe).name())}) {
    const eng::TypeInfo* type = rt.types().find(cls);
    const eng::Object* first = nullptr;
    for (auto* o : live)
      if (o->getComponentByType(type, cls)) {
        first = o;
        break;
      }
    EXPECT_EQ(nameOf(rt.findWithComponentType(type, cls)), nameOf(first)) << "class " << cls;
  }
}

std::unique_ptr<eng::Runtime> makeRuntime() {
  auto rt = furrow::test::makeEngineRuntime();
  rt->types().add<Base>("Base");
  rt->types().add<Derived>("Derived");
  rt->types().add<Other>("Other");
  rt->types().add<Seeker>("Seeker");
  return rt;
}

eng::Object& make(eng::Runtime& rt, const char* name, const char* tag, eng::Object* parent = nullptr) {
  eng::Object& o = rt.createObject(name, parent);
  o.setTag(tag);
  return o;
}

// Root (A) [Base, Probe]
//   Kid1 (B) [Derived]
//     Grand (A) [Other, Derived]
//   Kid2 (A, inactive) [Base]
//   Kid3 (B) [Other]
// Root2 (A) [Derived]
struct Scene {
  std::unique_ptr<eng::Runtime> rt = makeRuntime();
  eng::Object& root = make(*rt, "Root", "A");
  eng::Object& kid1 = make(*rt, "Kid1", "B", &root);
  eng::Object& grand = make(*rt, "Grand", "A", &kid1);
  eng::Object& kid2 = make(*rt, "Kid2", "A", &root);
  eng::Object& kid3 = make(*rt, "Kid3", "B", &root);
  eng::Object& root2 = make(*rt, "Root2", "A");
  Probe& probe = root.addComponent<Probe>();
  Scene() {
    root.addComponent<Base>();
    kid1.addComponent<Derived>();
    grand.addComponent<Other>();
    grand.addComponent<Derived>();
    kid2.addComponent<Base>();
    kid2.setActive(false);
    kid3.addComponent<Other>();
    root2.addComponent<Derived>();
  }
};

struct Step {
  const char* what;
  std::function<void(Scene&)> run;
};

const std::vector<Step>& steps() {
  static const std::vector<Step> all = {
      {"as built", [](Scene&) {}},
      {"a parent switched off (its child goes with it)", [](Scene& s) { s.kid1.setActive(false); }},
      {"the child switched off under the inactive parent", [](Scene& s) { s.grand.setActive(false); }},
      {"the parent back on, the child still off", [](Scene& s) { s.kid1.setActive(true); }},
      {"the child back on", [](Scene& s) { s.grand.setActive(true); }},
      {"an inactive object switched on", [](Scene& s) { s.kid2.setActive(true); }},
      {"a new object under a live parent", [](Scene& s) { make(*s.rt, "New", "C", &s.kid2).addComponent<Other>(); }},
      {"its parent switched off again", [](Scene& s) { s.kid2.setActive(false); }},
      {"an object made under an inactive parent", [](Scene& s) { make(*s.rt, "Hidden", "B", &s.kid2); }},
      {"a component added to a live object", [](Scene& s) { s.kid3.addComponent<Base>(); }},
      {"a component added to an inactive object", [](Scene& s) { s.kid2.addComponent<Derived>(); }},
      {"a component disabled (still found by class)", [](Scene& s) { s.root.getComponent<Base>()->setEnabled(false); }},
      {"a component destroyed", [](Scene& s) { s.rt->destroy(*s.root.getComponent<Base>()); }},
      {"re-tagged while live", [](Scene& s) { s.kid3.setTag("A"); }},
      {"re-tagged while inactive, then switched on",
       [](Scene& s) {
         s.kid2.child(0).setTag("B");
         s.kid2.setActive(true);
       }},
      {"a live object untagged", [](Scene& s) { s.grand.setTag("Untagged"); }},
      {"a root moved under a child (scene order changes)", [](Scene& s) { s.root2.setParent(&s.kid1, false); }},
      {"a child moved out to the top", [](Scene& s) { s.kid3.setParent(nullptr, false); }},
      {"a live object moved under an inactive one",
       [](Scene& s) {
         s.kid2.setActive(false);
         s.kid1.setParent(&s.kid2, false);
       }},
      {"a copy of a tree made", [](Scene& s) { s.rt->instantiate(s.kid2).setActive(true); }},
      {"an object with live children destroyed", [](Scene& s) { s.rt->destroy(s.kid3); }},
      {"many of one tag, out of the order they were made in",
       [](Scene& s) {
         eng::Object& left = make(*s.rt, "Left", "Untagged");
         eng::Object& right = make(*s.rt, "Right", "Untagged");
         for (int i = 0; i < 40; ++i) {
           eng::Object& o = make(*s.rt, ("Many" + std::to_string(i)).c_str(), "C", &right);
           if (i % 2) o.setParent(&left, false);
         }
       }},
      {"most of them gone again",
       [](Scene& s) {
         for (auto* o : s.rt->findAllWithTag("C"))
           if (o->name != "Many7" && o->name != "Many30" && o->name != "New") s.rt->destroy(*o);
       }},
  };
  return all;
}

TEST(FindTest, SearchesAnswerAsAWalkOfTheSceneAfterEveryChange) {
  Scene s;
  for (const Step& step : steps()) {
    step.run(s);
    expectAsWalk(*s.rt, step.what);
  }
}

TEST(FindTest, SearchesAnswerAsAWalkOfTheSceneInTheMiddleOfAFrame) {
  Scene s;
  size_t next = 0;
  // One step a frame, run from a component's every-frame call and checked
  // there, then again after the frame (destroyed objects freed).
  s.probe.onUpdate = [&] {
    if (next >= steps().size()) return;
    steps()[next].run(s);
    expectAsWalk(*s.rt, std::string(steps()[next].what) + ", in the frame");
  };
  for (; next < steps().size(); ++next) {
    s.rt->frame(1.0 / 60);
    expectAsWalk(*s.rt, std::string(steps()[next].what) + ", after the frame");
  }
}

TEST(FindTest, AnObjectSwitchedOnFindsTheRestOfItsTreeWhileItActivates) {
  // Template (inactive): First [Seeker], Second [Derived] (tag B), Third
  // [Seeker] (inactive). Switching the copy on activates First before
  // Second; a walk already meets Second then, so the searches must too.
  auto rt = makeRuntime();
  eng::Object& tmpl = make(*rt, "Template", "Untagged");
  tmpl.setActive(false);
  make(*rt, "First", "Untagged", &tmpl).addComponent<Seeker>();
  make(*rt, "Second", "B", &tmpl).addComponent<Derived>();
  eng::Object& third = make(*rt, "Third", "Untagged", &tmpl);
  third.addComponent<Seeker>();
  third.setActive(false);
  eng::Object& copy = rt->instantiate(tmpl);
  int checks = 0;
  for (auto& ch : copy.children())
    if (auto* seeker = ch->getComponent<Seeker>())
      seeker->onActivate = [&](Seeker& self) {
        ++checks;
        expectAsWalk(*rt, "while " + self.object().name + " activates");
        EXPECT_EQ(nameOf(rt->findWithTag("B")), "Template(Clone)/Second");
        ASSERT_NE(rt->findObjectOfType<Derived>(), nullptr);
        EXPECT_EQ(&rt->findObjectOfType<Derived>()->object(), &copy.child(1));
      };
  copy.setActive(true);
  EXPECT_EQ(checks, 1);  // Third stays off
  // A seeker that switches its own parent off while activating: the rest of
  // the tree is not live any more, and the searches say so.
  copy.setActive(false);
  copy.child(0).getComponent<Seeker>()->onActivate = [&](Seeker& self) {
    self.object().parent()->setActive(false);
    expectAsWalk(*rt, "parent switched off while activating");
    EXPECT_EQ(rt->findWithTag("B"), nullptr);
  };
  copy.setActive(true);
  expectAsWalk(*rt, "after that activation");
  copy.child(0).getComponent<Seeker>()->onActivate = nullptr;
  copy.setActive(true);
  expectAsWalk(*rt, "switched on again");
  EXPECT_EQ(nameOf(rt->findWithTag("B")), "Template(Clone)/Second");
}

}  // namespace
