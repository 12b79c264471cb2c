#include "conversion/conversion_state.hpp"

#include <functional>

namespace modelcore {

const InstanceMap::Place InstanceMap::top;
const InstanceMap::Place InstanceMap::none;

InstanceMap::InstanceMap() : elements(1) {}

std::size_t InstanceMap::StepHash::operator()(const Step &step) const
{
    std::size_t seed = std::hash<const CadModelRef *>()(step.instance);
    boost::hash_combine(seed, step.parent);
    return seed;
}

boost::shared_ptr<VarnBase> &InstanceMap::operator[](const InstancePlacement &placement)
{
    Place place = top;
    for (const CadModelRef *instance : placement)
        place = enter(place, instance);
    return elements[place];
}

void InstanceMap::reserve(std::size_t placeCount)
{
    places.reserve(placeCount);
    elements.reserve(placeCount + 1);
}

std::size_t InstanceMap::count(const InstancePlacement &placement) const
{
    Place place = top;
    for (const CadModelRef *instance : placement)
        place = find(place, instance);
    return elementAt(place) ? 1 : 0;
}

InstanceMap::Place InstanceMap::enter(Place parent, const CadModelRef *instance)
{
    const auto entered = places.emplace(Step{parent, instance}, static_cast<Place>(elements.size()));
    if (entered.second)
        elements.emplace_back();
    return entered.first->second;
}

InstanceMap::Place InstanceMap::find(Place parent, const CadModelRef *instance) const
{
    if (parent == none)
        return none;
    const auto found = places.find(Step{parent, instance});
    return found == places.end() ? none : found->second;
}

const boost::shared_ptr<VarnBase> &InstanceMap::elementAt(Place place) const
{
    static const boost::shared_ptr<VarnBase> nothing;
    return place < elements.size() ? elements[place] : nothing;
}

void InstanceMap::record(Place place, boost::shared_ptr<VarnBase> element)
{
    elements.at(place) = std::move(element);
}

} // namespace modelcore
