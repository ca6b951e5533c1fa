/*
 * Guards the updates of entities, tells subscribers of their changes and ends their lives.
 * `Construction` passes a new cell to the `Model` constructor through a global slot, `Lease` bars
 * nested updates of one entity, and notifications and releases wait in the effect queue until the
 * outermost update ends. `ReadTracker` numbers spans of reading, so that an entity is recorded
 * once in each.
 */
#include "platform/entity/entity.h"

#include "platform/entity/model.h"
#include "platform/entity/read_tracker.h"
#include "support/verify.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <typeinfo>

namespace quorbin {

namespace {

EntityId last_id = 0;
detail::EntityCell* cell_for_next_model = nullptr;
std::vector<EntityRead>* tracked_reads = nullptr;

Subscribers& notification_observers() {
    static Subscribers observers;
    return observers;
}

const char* type_name(const Model& model) {
    return abi::__cxa_demangle(typeid(model).name(), nullptr, nullptr, nullptr);
}

}  // namespace

namespace detail {

std::uint64_t current_read_span = 0;

void record_read(EntityCell& cell) {
    cell.read_in_span = current_read_span;
    if (tracked_reads)
        tracked_reads->push_back({AnyWeakEntity(&cell), cell.version});
}

void notify(EntityCell& cell) {
    // Three calls in one update raise the version by 3 but queue one delivery.
    ++cell.version;
    if (std::exchange(cell.notification_queued, true))
        return;
    defer([entity = AnyWeakEntity(&cell)] {
        // Cleared before the calls, so that a subscriber's own `notify` queues a further delivery.
        entity.cell()->notification_queued = false;
        notification_observers().call(type_id<Notified>(), &entity.cell()->id);
        entity.cell()->subscribers.call(type_id<Notified>());
    });
}

void release(EntityCell* cell) {
    // Queued behind the entity's last events, which its subscribers therefore still get.
    defer([cell] {
        // Subscribers hear of the release while the model still exists; the cell stays until its
        // last weak handle goes.
        cell->subscribers.call(type_id<Released>());
        delete std::exchange(cell->model, nullptr);
        cell->subscribers.clear();
        release_weak(cell);
    });
}

void release_weak(EntityCell* cell) {
    if (cell->weak.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete cell;
}

Lease::Lease(EntityCell& cell) : cell_(cell) {
    if (std::exchange(cell.updating, true))
        panic(fmt::format("cannot update {} while it is already being updated", type_name(*cell.model)));
}

Lease::~Lease() {
    // `scope_` closes after this body, so the effects it delivers may update the entity again.
    cell_.updating = false;
}

Construction::Construction(TypeId type)
    : cell_(new EntityCell{.id = ++last_id, .type = type, .updating = true}),
      outer_(std::exchange(cell_for_next_model, cell_)) {}

Construction::~Construction() {
    cell_for_next_model = outer_;
    cell_->updating = false;
    // The queued handle keeps the entity alive until its observers have run.
    if (new_entity_observers().has(cell_->type))
        defer([entity = AnyEntity(cell_)] { new_entity_observers().call(entity.cell()->type, &entity); });
    --cell_->strong;  // The handle that `make_entity` returns has taken over.
}

Subscribers& new_entity_observers() {
    static Subscribers observers;
    return observers;
}

}  // namespace detail

// Emptying the slot stops a second `Model` from taking the same cell.
Model::Model() : cell_(std::exchange(cell_for_next_model, nullptr)) {
    if (!cell_)
        panic("an entity must be made by make_entity");
    cell_->model = this;
}

Model::~Model() = default;

void Model::keep(Subscription subscription) {
    kept_.push_back(std::move(subscription));
}

ReadTracker::ReadTracker(std::vector<EntityRead>& reads, Outer outer)
    : outer_(std::exchange(tracked_reads, &reads)),
      reads_(reads),
      first_(reads.size()),
      tell_outer_(outer == Outer::Told) {
    // A new span makes entities read earlier count as unread, so this tracker records them too.
    begin_span();
}

ReadTracker::~ReadTracker() {
    tracked_reads = outer_;
    // If `reads` held 3 entries at the start and now holds 5, the last two are passed on.
    if (tell_outer_ && outer_)
        outer_->insert(outer_->end(), reads_.begin() + static_cast<std::ptrdiff_t>(first_), reads_.end());
    begin_span();
}

void ReadTracker::begin_span() {
    ++detail::current_read_span;
}

Subscription observe_all_notifications(std::move_only_function<void(EntityId)> f) {
    return notification_observers().add(type_id<detail::Notified>(),
                                        [f = std::move(f)](const void* id) mutable {
                                            f(*static_cast<const EntityId*>(id));
                                            return true;
                                        });
}

}  // namespace quorbin
