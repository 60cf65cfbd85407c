// The actor-type scripts of the types that have no events and no attributes: dust, sparkles,
// menu entries and cursors, switched platforms and the many types that only the game data names.
// Their instances answer the engine's calls (init, forwardMessage, the actor-script members by
// name) and do nothing; one shared body serves them all, each type keeping its own registered
// name, text form and class record.
#include <deque>
#include <string>
#include <vector>

#include "scripts/shared/ScriptBase.h"

namespace scripts {
namespace {

const std::vector<int>& eventlessTypes() {
  static const std::vector<int> types{
      490, 497, 504, 508, 512, 514, 529, 574, 582, 588, 590, 592, 615, 619, 627, 635, 637, 641, 643, 645,
      647, 649, 651, 653, 655, 657, 659, 661, 663, 665, 667, 669, 671, 673, 675, 677, 679, 681, 683, 685,
      687, 689, 691, 693, 695, 697, 699, 712, 714, 716, 718, 742, 744, 746, 748, 750, 752, 754, 756, 758,
      776, 778, 780, 782, 784, 786, 788, 790, 792, 794, 796, 798, 800, 802, 804, 806, 808, 812, 814, 816,
      818, 820, 822, 824, 826, 828, 830, 832, 834, 836, 872, 882, 885, 887, 889, 891, 893, 895, 897, 899,
      901, 903, 905, 907, 909, 911, 913, 915, 917, 919, 925, 944, 946, 948, 950, 952, 954, 956, 958, 960,
      962, 980, 999, 1001, 1003, 1018, 1020, 1029, 1031, 1033, 1035, 1037, 1039, 1059, 1061, 1067, 1071,
      1074, 1076, 1078, 1080, 1082, 1086, 1088, 1090, 1092, 1094, 1096, 1098, 1101, 1105, 1107, 1109, 1111,
      1113, 1115, 1117, 1119, 1123, 1129, 1131, 1133, 1137, 1139, 1141, 1143, 1154, 1156, 1166, 1168, 1170,
      1172, 1174, 1176, 1178, 1180, 1182, 1190, 1192, 1220, 1251, 1255, 1263, 1265, 1279, 1281, 1283, 1285,
      1287, 1289, 1291, 1293, 1295, 1298, 1300, 1302, 1304, 1306, 1308, 1310, 1312, 1314, 1316, 1318, 1320,
      1322, 1324, 1326, 1328, 1330, 1332, 1334, 1336, 1338, 1340, 1371, 1381};
  return types;
}

class EventlessScript : public virelon::behavior::ActorScript {
 public:
  EventlessScript(const core::ClassInfo* info, ActorPtr owner) : ActorScript(std::move(owner)), info_(info) {}
  const core::ClassInfo& classInfo() const override { return *info_; }
  void forwardMessage(const std::string&) override {}
  void init() override {}

 private:
  const core::ClassInfo* info_;
};

}  // namespace

void registerEventlessActorScripts() {
  static std::deque<core::ClassInfo> records;
  if (!records.empty()) {
    for (const core::ClassInfo& info : records) core::registry().add(info);
    return;
  }
  for (int type : eventlessTypes()) {
    core::ClassInfo& info = records.emplace_back("scripts.ActorEvents_" + std::to_string(type),
                                                 &virelon::behavior::ActorScript::staticClassInfo());
    // The engine's list is (0, actor, no engine); anything but an actor in second place gives none.
    info.setFactory([record = &info](std::span<const Value> args) -> std::shared_ptr<core::Object> {
      ActorPtr owner = args.size() > 1 ? args[1].objectAs<virelon::models::Actor>() : nullptr;
      // A recycled actor gets new scripts every time it comes back: their blocks come from the pool.
      return core::makePooled<EventlessScript>(record, std::move(owner));
    });
    virelon::behavior::describeEventScriptRecord(info, &info);
    core::registry().add(info);
  }
}

}  // namespace scripts
