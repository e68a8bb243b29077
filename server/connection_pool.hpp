// A fixed set of database connections that request threads borrow one at a
// time: a connection is never used by two threads at once, and a request
// waits for a free one, in turn, instead of opening more than the database
// expects.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

template <typename Connection>
class ConnectionPool {
public:
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
        ~Lease() { pool_.giveBack(std::move(c_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *c_; }
        Connection* operator->() { return c_.get(); }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Connection> c_;
    };

    void add(std::unique_ptr<Connection> c) { giveBack(std::move(c)); }

    // First come, first served: a connection given back goes to the request
    // that has waited longest, so under load no request waits on and on
    // while later ones pass it (a request borrows several times).
    Lease borrow() {
        std::unique_lock lock(mutex_);
        if (!idle_.empty() && waiting_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
        Waiter me;
        waiting_.push_back(&me);
        me.handed.wait(lock, [&] { return me.c != nullptr; });
        return Lease(*this, std::move(me.c));
    }

private:
    struct Waiter {
        std::condition_variable handed;
        std::unique_ptr<Connection> c;
    };

    void giveBack(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            idle_.push_back(std::move(c));
            return;
        }
        Waiter* next = waiting_.front();
        waiting_.pop_front();
        next->c = std::move(c);
        // Under the lock: the waiter's frame holds `handed` and may leave once it sees its connection.
        next->handed.notify_one();
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::deque<Waiter*> waiting_;
};

}  // namespace server
