/*
 * Exercises the tree's linking and unlinking of nodes and the order and number of frees that
 * follow. A tree whose nodes carry names counts what it destroys, and each case builds a small
 * fixed tree, applies one operation, then compares the resulting shape and the freed names with
 * expected text. The shape is read back through every kind of link, so a stale back link shows up
 * as a marker in the text. A second test destroys a chain 100000 nodes deep.
 */
#include "model/tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

struct Named : CTree::Node {
  explicit Named(std::string n) : name(std::move(n)) {}
  std::string name;
};

// Counts the nodes it frees, the way a tree that indexes its nodes forgets them.
class CountingTree : public CTree {
 public:
  CountingTree() : CTree(new Named("root")) {}
  // The children have to go here, while the object is still a CountingTree: once this destructor
  // has finished, a virtual call no longer reaches the override below and the map of counts is
  // gone.
  ~CountingTree() override { DeleteChildren(GetRoot()); }
  std::map<std::string, int> freed;

 protected:
  void DestroyNode(Node* node) override {
    // The name is read before the delete, and the cast holds only because each node these tests
    // put in a tree is a Named.
    ++freed[static_cast<Named*>(node)->name];
    delete node;
  }
};

// The tree as "name(child child(...))", read along first-child and next-sibling links while
// every back link (parent, previous sibling, last child) is checked against them.
std::string Render(const CTree::Node* node) {
  std::string out = static_cast<const Named*>(node)->name;
  if (!node->firstChild) {
    if (node->lastChild) return out + "<last without first>";
    return out;
  }
  out += "(";
  // Trails one step behind the walk, so it is both the expected previous sibling of the next child
  // (null for the first) and, after the loop, the expected last child.
  const CTree::Node* prev = nullptr;
  for (const CTree::Node* c = node->firstChild; c; c = c->nextSibling) {
    if (c->parent != node) out += "<bad parent>";
    if (c->prevSibling != prev) out += "<bad prev>";
    if (prev) out += " ";
    out += Render(c);
    prev = c;
  }
  if (node->lastChild != prev) out += "<bad last>";
  return out + ")";
}

// root(a(a1 a2) b c(c1))
struct Fixture {
  CountingTree tree;
  std::map<std::string, CTree::Node*> n;
  Fixture() {
    n["root"] = tree.GetRoot();
    Add("root", "a");
    Add("a", "a1");
    Add("a", "a2");
    Add("root", "b");
    Add("root", "c");
    Add("c", "c1");
  }
  // The parent must have been added before, since indexing the map with an unknown name would
  // yield a null parent. Names must be unique, and a pointer kept here dangles once its node is
  // deleted.
  void Add(const std::string& parent, const std::string& name) {
    n[name] = new Named(name);
    tree.AppendChild(n[parent], n[name]);
  }
};

TEST(GenericTree, LinkOperations) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> act;
    const char* expected;
    const char* freed;  // names freed, in name order
  };
  // MoveNode takes the new parent first, and the moved node becomes its last child with its
  // subtree. Moving a under c therefore turns c(c1) into c(c1 a(a1 a2)).
  const Case cases[] = {
      {"nothing", [](Fixture&) {}, "root(a(a1 a2) b c(c1))", ""},
      {"append to a leaf", [](Fixture& f) { f.Add("b", "b1"); }, "root(a(a1 a2) b(b1) c(c1))", ""},
      {"move the first child", [](Fixture& f) { f.tree.MoveNode(f.n["c"], f.n["a"]); },
       "root(b c(c1 a(a1 a2)))", ""},
      {"move a middle child", [](Fixture& f) { f.tree.MoveNode(f.n["a"], f.n["b"]); },
       "root(a(a1 a2 b) c(c1))", ""},
      {"move the last child", [](Fixture& f) { f.tree.MoveNode(f.n["a1"], f.n["c"]); },
       "root(a(a1(c(c1)) a2) b)", ""},
      {"move an only child", [](Fixture& f) { f.tree.MoveNode(f.n["b"], f.n["c1"]); },
       "root(a(a1 a2) b(c1) c)", ""},
      {"move under itself is refused",
       [](Fixture& f) { EXPECT_FALSE(f.tree.MoveNode(f.n["a1"], f.n["a"])); },
       "root(a(a1 a2) b c(c1))", ""},
      {"move onto itself is refused",
       [](Fixture& f) { EXPECT_FALSE(f.tree.MoveNode(f.n["b"], f.n["b"])); },
       "root(a(a1 a2) b c(c1))", ""},
      {"move the root is refused",
       [](Fixture& f) { EXPECT_FALSE(f.tree.MoveNode(f.n["b"], f.n["root"])); },
       "root(a(a1 a2) b c(c1))", ""},
      {"move within the same parent goes last",
       [](Fixture& f) { f.tree.MoveNode(f.n["root"], f.n["a"]); }, "root(b c(c1) a(a1 a2))", ""},
      {"delete the first child with its subtree", [](Fixture& f) { f.tree.DeleteNode(f.n["a"]); },
       "root(b c(c1))", "a a1 a2"},
      {"delete a middle child", [](Fixture& f) { f.tree.DeleteNode(f.n["b"]); },
       "root(a(a1 a2) c(c1))", "b"},
      {"delete the last child", [](Fixture& f) { f.tree.DeleteNode(f.n["c"]); }, "root(a(a1 a2) b)",
       "c c1"},
      {"delete an only child", [](Fixture& f) { f.tree.DeleteNode(f.n["c1"]); },
       "root(a(a1 a2) b c)", "c1"},
      {"delete children", [](Fixture& f) { f.tree.DeleteChildren(f.n["a"]); }, "root(a b c(c1))",
       "a1 a2"},
      {"delete the root keeps the root", [](Fixture& f) { f.tree.DeleteNode(f.n["root"]); }, "root",
       "a a1 a2 b c c1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    c.act(f);
    EXPECT_EQ(Render(f.tree.GetRoot()), c.expected);
    std::string freed;
    // Read before the fixture dies, so frees made by its destructor are not counted. The map
    // iterates in name order, which is why the expected lists are sorted.
    for (const auto& [name, count] : f.tree.freed) {
      if (!freed.empty()) freed += " ";
      freed += name;
      EXPECT_EQ(count, 1) << name;
    }
    EXPECT_EQ(freed, c.freed);
  }
}

TEST(GenericTree, DestructionFreesEveryNodeOnceEvenWhenDeep) {
  std::map<std::string, int> freed;
  {
    struct Tracking : CountingTree {
      std::map<std::string, int>* out;
      // The name freed means the inherited member here, not the test's local. It is copied out
      // after the deletion and before the member itself is destroyed.
      ~Tracking() override {
        DeleteChildren(GetRoot());
        *out = freed;
      }
    } tree;
    tree.out = &freed;
    CTree::Node* at = tree.GetRoot();
    // Deep enough that deleting by recursion would be at risk on a small thread stack.
    for (int i = 0; i < 100000; ++i) {
      // One name for the first node and a shared one for the rest: 1 plus 99999 makes the 100000
      // nodes.
      auto* n = new Named(i == 0 ? "top" : "deep");
      tree.AppendChild(at, n);
      at = n;
    }
  }
  EXPECT_EQ(freed["top"], 1);
  EXPECT_EQ(freed["deep"], 99999);
}

}  // namespace
