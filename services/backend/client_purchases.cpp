// The client's calls of the store-purchase and coupon grants (purchase_ops.cpp serves them).
#include "services/backend/client.h"

namespace backend {

Reply Client::redeemCouponGrant(const std::string& code) {
    return send(op::kRedeemCouponGrant, {{"code", code}});
}
Reply Client::grantStorePurchase(const std::string& receipt) {
    return send(op::kGrantStorePurchase, {{"receipt", receipt}});
}
Reply Client::grantPendingStorePurchase(const std::string& transactionId) {
    return send(op::kGrantStorePurchase, {{"transaction", transactionId}});
}
Reply Client::pendingStorePurchases() {
    return send(op::kPendingStorePurchases, Json::object());
}

} // namespace backend
