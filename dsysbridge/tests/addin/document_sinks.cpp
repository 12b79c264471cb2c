// The sinks that follow the open documents: one per document on the events
// of its kind, removed when the document goes, added when a file opens, and
// all taken down at disconnect.

#include <win32_testing/server.hpp>

#include "addin/addin_fixture.hpp"

namespace {

using sldworks_testing::Fault;

// A document sink's event cookie equal to this value counts as not advised; each of the three
// cookie checks below compares against it.
constexpr DWORD notAdvised = 0xFEFEFEFE;

// With one part, one assembly and one drawing open at connect, all three are mapped, and each
// entry has only the cookie of its own kind set while the other two stay unadvised.
TEST_F(AddinTest, EachKindOfDocumentGetsTheSinkOfItsOwnEvents) {
  auto& part = host.part("/models/P.SLDPRT");
  auto& assembly = host.assembly("/models/A.SLDASM");
  auto& drawing = host.drawing("/models/D.SLDDRW");
  Connect();
  ASSERT_EQ(3u, App().Documents().size());
  const struct {
    sldworks_testing::Document& document;
    LONG type;
    int advised;  // which of the three sinks: 1 part, 2 assembly, 3 drawing
  } rows[] = {{part, 1, 1}, {assembly, 2, 2}, {drawing, 3, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.document.pathName());
    EXPECT_EQ(1u, host.documentSinks(row.document));
    for (const auto& entry : App().Documents()) {
      // Entries are picked by document type, so each row checks only the entry whose type is its
      // own 1, 2 or 3; with one document per type that is one entry per row.
      if (entry.second->m_documentType != row.type) continue;
      EXPECT_EQ(row.advised == 1, entry.second->CSwDocument::PartEvents::m_dwEventCookie != notAdvised);
      EXPECT_EQ(row.advised == 2, entry.second->CSwDocument::AssemblyEvents::m_dwEventCookie != notAdvised);
      EXPECT_EQ(row.advised == 3, entry.second->CSwDocument::DrawingEvents::m_dwEventCookie != notAdvised);
    }
  }
  // Events without work answer S_OK: the application's 4, 5 and 12, a document's 5.
  for (DISPID event : {4, 5, 12}) EXPECT_EQ(std::vector<HRESULT>({S_OK}), host.fireApplicationEvent(event));
  EXPECT_EQ(std::vector<HRESULT>({S_OK}), host.fireDocumentEvent(part, 5));
  // None of these events adds or removes an entry, so the count stays at the three documents open
  // at connect.
  EXPECT_EQ(3u, App().Documents().size());
}

// The two documents open at connect are mapped, and every later close, open report and the
// disconnect must keep the map and the host's per-document sink counts in agreement.
TEST_F(AddinTest, MapFollowsTheOpenDocumentsThroughClosesOpensAndDisconnect) {
  auto& first = host.assembly("/models/First.SLDASM");
  auto& second = host.part("/models/Second.SLDPRT");
  Connect();
  EXPECT_EQ(std::vector<std::string>({"/models/First.SLDASM", "/models/Second.SLDPRT"}), MappedPaths());

  // Closing one leaves the other.
  EXPECT_EQ(std::vector<HRESULT>({S_OK}), host.close(first));
  EXPECT_EQ(std::vector<std::string>({"/models/Second.SLDPRT"}), MappedPaths());
  EXPECT_EQ(0u, host.documentSinks(first));

  // A file reported as opened gets a sink, once; a path differing only in case, or a new document that no file
  // opened, gets none.
  auto& third = host.drawing("/models/Third.SLDDRW");
  // Both are made after connect, so neither is mapped until an event reports it.
  auto& created = host.part("/models/Created.SLDPRT");
  const struct {
    const char* what;
    std::function<std::vector<HRESULT>()> fire;
    std::vector<std::string> mapped;
  } events[] = {
      {"letter case differs",
       [&] { return host.fireApplicationEvent(11, {CComVariant(u"/models/third.slddrw")}); },
       {"/models/Second.SLDPRT"}},
      {"document created without a file", [&] { return host.fireApplicationEvent(12); }, {"/models/Second.SLDPRT"}},
      {"file opened", [&] { return host.reportOpened(third); }, {"/models/Second.SLDPRT", "/models/Third.SLDDRW"}},
      {"opened again", [&] { return host.reportOpened(third); }, {"/models/Second.SLDPRT", "/models/Third.SLDDRW"}},
      {"no file name", [&] { return host.fireApplicationEvent(11, {CComVariant(static_cast<BSTR>(nullptr))}); },
       {"/models/Second.SLDPRT", "/models/Third.SLDDRW"}},
  };
  // Rows run in order against one add-in, so each expected list carries what earlier rows added:
  // the lower-case path matches nothing, a second report of the same file keeps one entry, and a
  // null name changes nothing, every event still answering S_OK.
  for (const auto& row : events) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(std::vector<HRESULT>({S_OK}), row.fire());
    EXPECT_EQ(row.mapped, MappedPaths());
  }
  EXPECT_EQ(1u, host.documentSinks(third));
  EXPECT_EQ(0u, host.documentSinks(created));
  EXPECT_EQ(1u, host.documentSinks(second));

  // Disconnect empties the map and unadvises every document and application sink, with the
  // outstanding-reference and over-release counts both back at zero.
  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  EXPECT_TRUE(App().Documents().empty());
  for (auto* document : {&first, &second, &third, &created}) EXPECT_EQ(0u, host.documentSinks(*document));
  EXPECT_EQ(0u, host.applicationSinks());
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_EQ(0, host.overReleases());
}

// GetType fails for B only; the connect walk stops there, so C, though open, is never mapped,
// while A before it is.
TEST_F(AddinTest, ADocumentThatCannotBeAttachedEndsTheWalkAndFailsItsOpenEvent) {
  host.part("/models/A.SLDPRT");
  auto& unreadable = host.part("/models/B.SLDPRT");
  host.part("/models/C.SLDPRT");
  host.inject("GetType", Fault{Fault::Failure, E_FAIL, "/models/B.SLDPRT", 0});
  Connect();
  EXPECT_EQ(std::vector<std::string>({"/models/A.SLDPRT"}), MappedPaths());
  // Reporting B opened meets the same failure: its event answers E_FAIL and the map keeps only A,
  // yet the disconnect still succeeds.
  EXPECT_EQ(std::vector<HRESULT>({E_FAIL}), host.reportOpened(unreadable));
  EXPECT_EQ(std::vector<std::string>({"/models/A.SLDPRT"}), MappedPaths());
  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  EXPECT_EQ(0, host.outstandingReferences());
}

// The nth Advise fails: the first is the application's, then one per document in walk order, and a
// failure stops every later one. Example: n = 3 keeps the application sink and A but leaves B
// unmapped.
TEST_F(AddinTest, FailedAdvisesLeaveTheRestUnattachedButTheConnectionStands) {
  const struct {
    const char* what;
    int failingAdvise;
    std::size_t applicationSinks;
    std::vector<std::string> mapped;
  } cases[] = {
      {"application events", 1, 0, {}},
      {"first document", 2, 1, {}},
      {"second document", 3, 1, {"/models/A.SLDASM"}},
  };
  host.assembly("/models/A.SLDASM");
  host.assembly("/models/B.SLDASM");
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    win32_testing::injectFailure("IConnectionPoint::Advise", E_FAIL, row.failingAdvise);
    // Connect releases the previous row's add-in before making a new one, so the rows share the
    // host but not the add-in.
    Connect();
    win32_testing::resetFaults();
    EXPECT_EQ(row.applicationSinks, host.applicationSinks());
    EXPECT_EQ(row.mapped, MappedPaths());
    Disconnect();
    EXPECT_EQ(0, host.outstandingReferences());
  }
}

// The first Unadvise of the disconnect fails, so the host is told VARIANT_FALSE and both documents
// stay mapped, A still advised.
TEST_F(AddinTest, AFailedUnadviseAtDisconnectKeepsTheDocumentsUntilTheObjectGoes) {
  auto& first = host.assembly("/models/A.SLDASM");
  host.part("/models/B.SLDPRT");
  Connect();
  win32_testing::injectFailure("IConnectionPoint::Unadvise", E_FAIL, 1);
  EXPECT_EQ(VARIANT_FALSE, Disconnect());
  win32_testing::resetFaults();
  EXPECT_EQ(2u, App().Documents().size());
  EXPECT_EQ(1u, host.documentSinks(first));
  // The host lets go of the add-in: its sinks go with it, and so do their references.
  addin.Release();
  IDispatch* callbacks = host.callbackObject();
  ASSERT_NE(nullptr, callbacks);
  // The host's reference is the last one; dropping it through a new registration ends the object.
  VARIANT_BOOL done = VARIANT_FALSE;
  host.application()->SetAddinCallbackInfo(0, nullptr, 0, &done);
  // Only once the object ends is A's leftover sink unadvised, so its host count drops to zero
  // here.
  EXPECT_EQ(0u, host.documentSinks(first));
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_EQ(0, host.overReleases());
}

// Unadvise fails once while A closes: A leaves the map but its host sink stays. The next close, of
// B, unadvises that leftover too, and disconnect then leaves no reference.
TEST_F(AddinTest, ASinkWhoseUnadviseFailedIsUnadvisedAgainBeforeItGoes) {
  auto& closing = host.part("/models/A.SLDPRT");
  auto& staying = host.part("/models/B.SLDPRT");
  Connect();
  win32_testing::injectFailure("IConnectionPoint::Unadvise", E_FAIL, 1);
  EXPECT_EQ(std::vector<HRESULT>({S_OK}), host.close(closing));
  win32_testing::resetFaults();
  EXPECT_EQ(std::vector<std::string>({"/models/B.SLDPRT"}), MappedPaths());
  EXPECT_EQ(1u, host.documentSinks(closing));  // still advised in the host, for now
  EXPECT_EQ(std::vector<HRESULT>({S_OK}), host.close(staying));
  EXPECT_EQ(0u, host.documentSinks(closing));
  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST_F(AddinTest, ViewSinksGoWithTheirViewOrWithTheirDocument) {
  auto& part = host.part("/models/A.SLDPRT");
  Connect();
  CSwDocument* document = App().Documents().begin()->second;
  // The add-in makes no view sinks itself; a view sink is wired in as the document's would be.
  const auto addView = [&] {
    win32_testing::EventSource* view = win32_testing::EventSource::create({DIID_DModelViewEvents});
    CComObject<CDocView>* sink = nullptr;
    EXPECT_EQ(S_OK, CComObject<CDocView>::CreateInstance(&sink));
    sink->Init(document, view);
    EXPECT_EQ(S_OK, sink->DispEventAdvise(view));
    view->AddRef();
    sink->AddRef();
    document->m_views.emplace(view, sink);
    return view;
  };
  win32_testing::EventSource* first = addView();
  // View event 1 leaves the entry in place; event 6 removes it and unadvises the sink from the
  // view.
  EXPECT_EQ(std::vector<HRESULT>({S_OK}), first->fire(DIID_DModelViewEvents, 1));
  EXPECT_EQ(1u, document->m_views.size());
  EXPECT_EQ(std::vector<HRESULT>({S_OK}), first->fire(DIID_DModelViewEvents, 6));
  EXPECT_TRUE(document->m_views.empty());
  EXPECT_TRUE(first->cookies(DIID_DModelViewEvents).empty());

  win32_testing::EventSource* second = addView();
  // Closing the document unadvises a view it still holds, without any view event.
  EXPECT_EQ(std::vector<HRESULT>({S_OK}), host.close(part));
  EXPECT_TRUE(second->cookies(DIID_DModelViewEvents).empty());

  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  // After disconnect each view must hold a single reference, so every reference addView handed to
  // m_views has been given back.
  for (win32_testing::EventSource* view : {first, second}) {
    EXPECT_EQ(1, view->references());  // the test's own
    view->Release();
  }
  EXPECT_EQ(0, host.outstandingReferences());
}

// Five parts close in turn; after close i the map holds 5 − i − 1 entries, e.g. 4 after the first
// and 0 after the last.
TEST_F(AddinTest, EveryDocumentClosedOneByOneLeavesNothingBehind) {
  std::vector<sldworks_testing::Document*> documents;
  for (int i = 0; i < 5; ++i) documents.push_back(&host.part("/models/P" + std::to_string(i) + ".SLDPRT"));
  Connect();
  for (std::size_t i = 0; i < documents.size(); ++i) {
    EXPECT_EQ(std::vector<HRESULT>({S_OK}), host.close(*documents[i]));
    EXPECT_EQ(documents.size() - i - 1, App().Documents().size());
  }
  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  EXPECT_EQ(0, host.outstandingReferences());
}

}  // namespace
