#pragma once
// A queue that hands its items to the GTK main loop: push() works from any thread, never
// waits for the loop, and schedules at most one drain at a time; the drain runs on the main
// loop and hands over every queued item, in order. close() refuses later pushes and destroys
// what is still queued without handling it.

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include <glib.h>

namespace vh::shell::gtk {

template <class Item>
class IdleMailbox {
public:
    using Handler = std::function<void(Item&)>;

    explicit IdleMailbox(Handler handler) : handler_(std::move(handler)) {}
    ~IdleMailbox() { close(); }
    IdleMailbox(const IdleMailbox&) = delete;
    IdleMailbox& operator=(const IdleMailbox&) = delete;

    bool push(Item item) {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        items_.push_back(std::move(item));
        if (source_ == 0) source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &drain, this, nullptr);
        return true;
    }

    void close() {
        std::deque<Item> dropped;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            dropped.swap(items_);
            if (source_ != 0) g_source_remove(source_);
            source_ = 0;
        }
        // Destroyed here, outside the lock: a dropped task may answer a waiting caller.
    }

private:
    static gboolean drain(gpointer data) {
        auto* self = static_cast<IdleMailbox*>(data);
        std::deque<Item> batch;
        {
            std::lock_guard lock(self->mutex_);
            batch.swap(self->items_);
            self->source_ = 0;
        }
        for (Item& item : batch) self->handler_(item);
        return G_SOURCE_REMOVE;
    }

    Handler handler_;
    std::mutex mutex_;
    std::deque<Item> items_;
    guint source_ = 0;
    bool closed_ = false;
};

}  // namespace vh::shell::gtk
