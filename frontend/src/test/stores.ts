// The page-wide stores back as a fresh page has them, for tests that render
// screens reading them: no case sees what an earlier one loaded.
import { useLocalRuntimeStore } from "../assistants/Readiness";
import { useApiKeyStatus, useAssistantSettings, useComplianceStats, useDataStatus } from "../session/stores";

export function resetPageStores() {
  for (const store of [useAssistantSettings, useComplianceStats, useDataStatus, useApiKeyStatus, useLocalRuntimeStore]) {
    (store.setState as (state: object, replace: true) => void)(store.getInitialState(), true);
  }
}
