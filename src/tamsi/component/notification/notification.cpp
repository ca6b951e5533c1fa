/*
 * Gives a notification without a caller's marker a random id of its own.
 */
#include "tamsi/component/notification/notification.h"

#include "support/random.h"

namespace quorbin::tamsi {

NotificationId NotificationId::unique() {
    return {type_id<NotificationId>(), random_uuid()};
}

}  // namespace quorbin::tamsi
