// A body of the tests: links itself into a list and unlinks when deleted,
// and counts the operations the passes call.
#pragma once
#include <functional>

#include "game/engine/item.h"
#include "game/skater/mech.h"
#include "obtest.h"

namespace obtest {

struct Counters {
  int ai = 0;
  int preUpdate = 0;
  int onSuspend = 0;
  int destroyed = 0;
  int hits = 0;
  int lastDamage = 0;
  CBody* lastSource = nullptr;
  std::vector<int> order;  // ids in the order AI ran
  std::vector<int> destroyedIds;
};

template <class Base>
class Counted : public Base {
 public:
  Counted(CBody** list, Counters* c, int id = 0) : list_(list), c_(c), id_(id) { Ob_LinkToList(this, list); }
  ~Counted() override {
    Ob_UnlinkFromList(this, list_);
    c_->destroyed++;
    c_->destroyedIds.push_back(id_);
  }
  void AI() override {
    c_->ai++;
    c_->order.push_back(id_);
    if (onAI) onAI(this);
  }
  void PreUpdate() override {
    c_->preUpdate++;
    c_->order.push_back(-id_);
  }
  void OnSuspend() override { c_->onSuspend++; }
  int32_t Hit(int32_t damage, const CVector* direction, CBody* source) override {
    (void)direction;
    c_->hits++;
    c_->lastDamage = damage;
    c_->lastSource = source;
    return 1;
  }

  std::function<void(Counted*)> onAI;
  int id() const { return id_; }

 private:
  CBody** list_;
  Counters* c_;
  int id_;
};

using ObBody = Counted<CBody>;
using ObSuper = Counted<CSuper>;

// A skater that stays where the test puts it: no physics runs.
class PassiveSkater : public CVesk {
 public:
  void AI() override {}
};

// Makes a player skater at the position, linked into MechList.
inline CVesk* MakeSkater(int index, const CVector& pos) {
  CVesk* s = new PassiveSkater();  // links itself into MechList
  s->mPos = pos;
  PlayerSkaters[index] = s;
  return s;
}

inline void DeleteSkater(CVesk* s) {
  delete s;  // unlinks itself and leaves PlayerSkaters
}

inline int ListLength(CBody* head) {
  int n = 0;
  for (CItem* p = head; p != nullptr && n < 100000; p = p->mNext) n++;
  return n;
}

inline bool InList(CBody* head, const CItem* obj) {
  int n = 0;
  for (CItem* p = head; p != nullptr && n < 100000; p = p->mNext, n++) {
    if (p == obj) return true;
  }
  return false;
}

// Every link of the list agrees with its neighbour's, and the head has no predecessor.
inline bool ListConsistent(CBody* head) {
  if (head == nullptr) return true;
  if (head->mPrev != nullptr) return false;
  int n = 0;
  for (CItem* p = head; p->mNext != nullptr; p = p->mNext) {
    if (p->mNext->mPrev != p || ++n > 100000) return false;
  }
  return true;
}

}  // namespace obtest
