/*
 * Replays renderer ops onto a JSON copy of the page, so a test can compare the result with a later
 * snapshot. findNode searches depth first, trying children under "c" before table cells under
 * "rows". applyOp uses it to find each op's target and any "ref" entries. withoutRows strips the
 * cells so a replayed tree can match snapshot form. applyOp reports a missing node or an unknown
 * op as a gtest failure and then returns early, because ASSERT and FAIL only leave the current
 * function.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace acm::testing {

// The page's copy of the widget tree, kept the way the renderer keeps it:
// ops applied to the last snapshot. Table cells live under "rows".

inline nlohmann::json* findNode(nlohmann::json& node, const std::string& id) {
  // Returns the first match in depth-first order, so with duplicate ids a node under "c" is found
  // before one under "rows".
  if (node["id"] == id) return &node;
  if (node.contains("c")) {
    for (auto& child : node["c"]) {
      if (auto* found = findNode(child, id)) return found;
    }
  }
  if (node.contains("rows")) {
    // Row keys are index strings in an object, so they are visited in key order, for example "10"
    // before "2".
    for (auto& [index, row] : node["rows"].items()) {
      if (auto* found = findNode(row, id)) return found;
    }
  }
  return nullptr;
}

inline void applyOp(nlohmann::json& page, const nlohmann::json& op) {
  const std::string kind = op["op"];
  nlohmann::json* target = findNode(page, op["id"]);
  // ASSERT_TRUE returns only from applyOp, so the caller goes on running with the failure
  // recorded.
  ASSERT_TRUE(target) << "op for a node the page does not have: " << op.dump();
  if (kind == "set") {
    for (const auto& [key, value] : op["p"].items()) (*target)["p"][key] = value;
  } else if (kind == "children") {
    nlohmann::json children = nlohmann::json::array();
    for (const auto& entry : op["c"]) {
      // A "ref" entry keeps an existing node whole, with its subtree and rows, copied from the old
      // tree before the new list replaces it.
      if (entry.contains("ref")) {
        nlohmann::json* kept = findNode(page, entry["ref"]);
        ASSERT_TRUE(kept) << "ref to a node the page does not have: " << entry.dump();
        children.push_back(*kept);
      } else {
        children.push_back(entry);
      }
    }
    // An empty list removes the "c" key instead of leaving an empty array.
    if (children.empty()) target->erase("c");
    else (*target)["c"] = std::move(children);
  } else if (kind == "rows") {
    if (op.contains("drop")) {
      // Drops run before inserts, so an op that drops index 3 and also sends an item for index 3
      // ends up holding the new cell.
      for (const auto& index : op["drop"]) (*target)["rows"].erase(std::to_string(index.get<size_t>()));
    }
    // Item index 3 is stored under key "3", and any cell already at that key is overwritten.
    for (const auto& item : op["items"]) (*target)["rows"][std::to_string(item["i"].get<size_t>())] = item["node"];
  } else if (kind == "reload") {
    // A reload forgets every cell of the table but keeps the node and its children.
    target->erase("rows");
  } else {
    FAIL() << "unknown op " << op.dump();
  }
}

// The tree without table cells, which snapshots never carry.
inline nlohmann::json withoutRows(nlohmann::json node) {
  // The node is taken by value, so the caller's tree is untouched; cells go away together with
  // their whole subtrees.
  node.erase("rows");
  if (node.contains("c")) {
    for (auto& child : node["c"]) child = withoutRows(child);
  }
  return node;
}

}  // namespace acm::testing
