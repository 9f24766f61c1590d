#include "triggers/register_convoy.hpp"

#include "triggers/oil_tanker.hpp"
#include "triggers/soldiers.hpp"

void registerConvoyTypes(plat::TypeRegistry& types) {
    types.add<Tanker_Speed>("Tanker_Speed");
    types.add<TankerCamera>("TankerCamera");
    types.add<TankerTyres>("TankerTyres");
    types.add<TankerStop>("TankerStop");
    types.add<Tankerhit>("Tankerhit");
    types.add<Officers>("Officers");
    types.add<Driver>("Driver");
    types.add<personmovemnttwo>("personmovemnttwo");
}
