#pragma once

#include <atomic>

// A stack that producers on any thread push onto without a lock and that one
// consumer empties whole: one atomic exchange takes the chain, which is then
// reversed privately so that it comes out oldest first. Nothing is ever taken
// from the middle. Nodes are linked through their own member Link.
template <typename Node, Node* Node::*Link>
class LockFreeStack {
public:
    void push(Node* node) {
        Node* top = head_.load(std::memory_order_relaxed);
        do {
            node->*Link = top;
        } while (!head_.compare_exchange_weak(top, node, std::memory_order_release, std::memory_order_relaxed));
    }

    // The whole stack as it lies, newest node first (NULL when empty). The
    // chain is not walked, so its nodes may already be gone.
    Node* takeAllNewestFirst() { return head_.exchange(nullptr, std::memory_order_acquire); }

    // The whole stack, oldest node first (NULL when empty).
    Node* takeAllOldestFirst() {
        Node* chain = takeAllNewestFirst();
        Node* reversed = nullptr;
        while (chain) {
            Node* next = chain->*Link;
            chain->*Link = reversed;
            reversed = chain;
            chain = next;
        }
        return reversed;
    }

    // The newest node, for a walk on the consumer's thread while no producer
    // runs.
    Node* peek() const { return head_.load(std::memory_order_acquire); }

private:
    std::atomic<Node*> head_{nullptr};
};
