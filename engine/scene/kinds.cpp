/*
 * Finds kinds, fields and operations, and copies components field by field. The maps point at
 * descriptions kinds_ owns by unique_ptr, so growth of the vector leaves them valid.
 */
#include "engine/scene/kinds.h"

namespace engine {

const FieldDesc* KindDesc::field(std::string_view fieldName) const {
    // The first match wins, and inherits() puts base fields in front of the kind's own.
    for (const FieldDesc& f : fields) {
        if (fieldName == f.name) {
            return &f;
        }
    }
    return nullptr;
}

const OperationDesc* KindDesc::operation(std::string_view operationName) const {
    for (const OperationDesc& op : operations) {
        if (operationName == op.name) {
            return &op;
        }
    }
    return nullptr;
}

std::unique_ptr<Component> KindDesc::clone(const Component& from, const RemapContext& remap) const {
    // Throws std::bad_function_call for an abstract kind, whose `make` is empty.
    std::unique_ptr<Component> copy = make();
    for (const FieldDesc& f : fields) {
        if (f.copy) {
            f.copy(from, *copy, remap);
        }
    }
    return copy;
}

KindDesc& KindRegistry::insert(std::unique_ptr<KindDesc> kind) {
    if (byName_.contains(kind->name)) {
        throw std::logic_error(std::string("kind '") + kind->name + "' is described twice");
    }
    KindDesc& k = *kind;
    // The key views the caller's characters, so the name must outlive the registry.
    byName_[k.name] = &k;
    byType_[k.type] = &k;
    kinds_.push_back(std::move(kind));
    return k;
}

const KindDesc* KindRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it != byName_.end() ? it->second : nullptr;
}

const KindDesc* KindRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it != byType_.end() ? it->second : nullptr;
}

} // namespace engine
