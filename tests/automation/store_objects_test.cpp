// The dictionary, function descriptor and menu array objects, driven by
// scripts through the script bridge as pages and form scripts drive them.
#include <gtest/gtest.h>

#include <QJSValue>
#include <QObject>
#include <memory>

#include "automation/page_script_host.h"
#include "automation/script_stores.h"
#include "automation/store_objects.h"

namespace {

// What the test's scripts reach: dictionaries over the user store's first
// map (a new one at every read, as the store properties hand them out), the
// user store's menu array, and new function descriptors.
class StoreRoot : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* dict READ dict)
  Q_PROPERTY(QObject* menuArray READ menuArray)

 public:
  explicit StoreRoot(CUserStore& store) : m_store(store) {}
  QObject* dict() { return new CDictionaryObject(m_store.DictUser()); }
  QObject* menuArray() { return m_store.MenuArray(); }
  Q_INVOKABLE QObject* newFunctionDescriptor() { return new CFunctionDescriptorObject; }

 private:
  CUserStore& m_store;
};

class StoreObjects : public ::testing::Test {
 protected:
  void SetUp() override { host = std::make_unique<CPageScriptHost>(&root); }
  // A script's result as text; a raised error fails the test.
  std::string Js(const char* code) {
    const QJSValue value = host->Evaluate(QString::fromUtf8(code));
    EXPECT_TRUE(host->LastError().isEmpty()) << host->LastError().toStdString() << "\n" << code;
    return value.toString().toStdString();
  }
  // The error a script raised.
  std::string Raised(const char* code) {
    host->Evaluate(QString::fromUtf8(code));
    return host->LastError().toStdString();
  }
  std::vector<std::string> MenuTexts() {
    std::vector<std::string> texts;
    for (const auto& item : store.MenuArray()->Items()) texts.push_back(item->menuText);
    return texts;
  }

  CUserStore store;
  StoreRoot root{store};
  std::unique_ptr<CPageScriptHost> host;
};

TEST_F(StoreObjects, DictionariesShareTheirMapAndWalkIt) {
  // Iterating an empty map.
  EXPECT_EQ(Js("var d = window.external.dict; [d.beginIteration(), d.nextIteration(), d.entryCount].join()"),
            "false,false,0");
  // Values written through one dictionary are read through another; the
  // default member is the value; keys are compared exactly.
  EXPECT_EQ(Js("var a = window.external.dict, b = window.external.dict;"
               "a.value('Size', '10'); a.value('Colour', 'green'); b.value('size', 'small');"
               "[b('Size'), a.value('size'), b.entryCount, a.value('none')].join()"),
            "10,small,3,");
  EXPECT_EQ(store.DictUser()->at("Colour"), "green");
  // A walk in the map's order; each dictionary walks on its own.
  EXPECT_EQ(Js("var w = [], d = window.external.dict, e = window.external.dict; e.beginIteration(); e.nextIteration();"
               "for (var more = d.beginIteration(); d.nextIteration(); ) w.push(d.currentKey + '=' + d.currentValue);"
               "w.push(d.currentKey === '', e.currentKey); w.join()"),
            "Colour=green,Size=10,size=small,true,Colour");
  // An empty value removes the key; a key removed during a walk ends none.
  EXPECT_EQ(Js("var d = window.external.dict; d.beginIteration(); d.nextIteration();"
               "d.value('Colour', ''); d.value('Size', ''); var next = d.nextIteration();"
               "[next, d.currentKey, d.entryCount, d('Colour')].join()"),
            "true,size,1,");
}

TEST_F(StoreObjects, DescriptorsStartAsNewAndCopyWhole) {
  EXPECT_EQ(Js("var f = window.external.newFunctionDescriptor();"
               "[f.menuID, f.functionCode, f(), f.disabled, f.menuText, f.MenuIDTOOLS, f.MenuIDTRELLICNET,"
               " f.FunctionCodeCATALOGVIEW].join()"),
            "229,0,0,false,,183,229,4");
  Js("var f = window.external.newFunctionDescriptor(); f.functionCode = 2; f.menuText = 'Orders';"
     "f.action = 'orders.htm'; f.windowTitle = 'Orders'; f.parameterString = 'id=1'; f.disabled = true;"
     "f.menuID = f.MenuIDTOOLS; f.groupID = 'shop'; f.MenuIDFILE = 5; window.external.menuArray.add(f);"
     "f.menuText = 'changed later';");
  ASSERT_EQ(store.MenuArray()->Items().size(), 1u);
  const FunctionDescriptorData& copy = *store.MenuArray()->Items()[0];
  EXPECT_EQ(copy.functionCode, 2);
  EXPECT_EQ(copy.menuText, "Orders");
  EXPECT_EQ(copy.action, "orders.htm");
  EXPECT_EQ(copy.windowTitle, "Orders");
  EXPECT_EQ(copy.parameterString, "id=1");
  EXPECT_TRUE(copy.disabled);
  EXPECT_EQ(copy.menuID, MENUID_TOOLS);
  EXPECT_EQ(copy.groupID, "shop");
  EXPECT_EQ(Js("window.external.menuArray(0).MenuIDFILE"), "131");
}

TEST_F(StoreObjects, TheMenuArrayHandsOutItsItemsAndStoresCopies) {
  Js("var a = window.external.menuArray;"
     "function make(text, group) { var f = window.external.newFunctionDescriptor(); f.menuText = text;"
     "  f.groupID = group; return f; }"
     "a.add(make('one', 'g')); a.add(make('two', 'h')); a.add(make('three', 'g')); a.add(make('four', 'g'));"
     "a.insertAt(1, make('five', 'h')); a.insertAt(99, make('six', 'h'));");
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"one", "five", "two", "three", "four", "six"}));
  // An item read is the stored one; an item written is a copy.
  EXPECT_EQ(Js("var a = window.external.menuArray; a.item(0).menuText = 'X';"
               "var d = make('seven', 'h'); a.item(1, d); d.menuText = 'later'; a(0).menuText + ',' + a.itemCount"),
            "X,6");
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"X", "seven", "two", "three", "four", "six"}));
  // Groups, from the end; an item a script keeps outlives its removal.
  EXPECT_EQ(Js("var a = window.external.menuArray, kept = a.item(3);"
               "[a.groupItemCount('g'), a.groupItemCount('G'), a.removeGroup('g'), a.itemCount, kept.menuText].join()"),
            "3,0,3,3,three");
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"seven", "two", "six"}));
  EXPECT_EQ(Js("kept.menuText = 'still here'; kept.menuText"), "still here");
  // Another class than a descriptor is ignored.
  Js("var a = window.external.menuArray; a.add('text'); a.add(window.external.dict); a.insertAt(0, 5);"
     "a.item(0, window.external.dict)");
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"seven", "two", "six"}));
  // A bad index is the one error these objects raise.
  for (const char* code : {"window.external.menuArray.item(-1)", "window.external.menuArray(3)",
                           "window.external.menuArray.removeAt(3)", "window.external.menuArray.item(5, make('x', ''))",
                           "window.external.menuArray.insertAt(-1, make('x', ''))"})
    EXPECT_NE(Raised(code).find("Invalid procedure call or argument"), std::string::npos) << code;
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"seven", "two", "six"}));
  Js("window.external.menuArray.removeAt(0); window.external.menuArray.removeAll()");
  EXPECT_TRUE(store.MenuArray()->Items().empty());
}

TEST_F(StoreObjects, ADictionaryWhoseStoreWentAnswersEmpty) {
  auto textbase = std::make_unique<CTextbaseStore>();
  (*textbase->DictTextbase())["k"] = "v";
  CDictionaryObject dict(textbase->DictTextbase());
  EXPECT_EQ(dict.value("k"), "v");
  textbase.reset();
  EXPECT_EQ(dict.value("k"), "");
  EXPECT_EQ(dict.entryCount(), 0);
  EXPECT_FALSE(dict.beginIteration());
  dict.value("k", "w");  // changes nothing, and nothing fails
  EXPECT_EQ(dict.value("k"), "");
}

}  // namespace

#include "store_objects_test.moc"
