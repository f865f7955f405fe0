// The "AI & Analysis" card: Private Mode (the local model server, its model
// and downloads) or Cloud Mode (a provider and its API key).
import { useCallback, useEffect, useRef, useState } from "react";
import { Check, ChevronDown, Cloud, Eye, EyeOff, KeyRound, Shield } from "lucide-react";
import type { OllamaStatus, SystemInfo } from "../ipc/commands.generated";
import { listenTo } from "../ipc/events";
import { call } from "../ipc/commands";
import { cloudKeyText, cloudSendsText, keyStoreName } from "../assistants/cloudPrivacy";
import { ProviderPolicies } from "../assistants/ProviderPolicies";
import { providerFailureText } from "../assistants/providerFailure";
import { answeringModel, localModels, modelDescription, modelDisplayName } from "../assistants/localModels";
import { takePrivateMode } from "../assistants/privateMode";
import { analystReadiness, holdsModel } from "../assistants/readiness";
import { AnalystReadinessNote, ReadinessNote, useLocalRuntimeStore } from "../assistants/Readiness";
import { formatGigabytes } from "../lib/format";
import { useApiKeyStatus, useAssistantSettings } from "../session/stores";
import { Spinner } from "../ui/Spinner";
import { activeKeyProviderLabel, keyPlaceholder, progressView, providers, toggleProvider, type Provider, type PullProgress } from "./aiSettings";
import { startModelDownload, type DownloadDeps } from "./modelDownload";
import { rejectionText } from "../ipc/rejection";

const downloadDeps: DownloadDeps = {
  listenTo,
  pull: (model) => call("pull_ollama_model", { model }),
};

interface Download {
  model: string;
  progress: PullProgress | null;
}

export function AiSettingsCard() {
  const { mode, localModel, aiName, refresh: refreshSettings } = useAssistantSettings();
  const keyStatus = useApiKeyStatus();

  const [switching, setSwitching] = useState(false);
  const [systemInfo, setSystemInfo] = useState<SystemInfo | null>(null);
  // The page's one view of the runtime, which the chat and the help dialog read too.
  const runtime = useLocalRuntimeStore((s) => s.runtime) ?? null;
  const setRuntime = (status: OllamaStatus | null) => useLocalRuntimeStore.setState({ runtime: status });
  // Private Mode was asked for on a computer without the runtime: say so, and where to get it.
  const [privateRefused, setPrivateRefused] = useState(false);

  const localShown = mode === "local" || switching;

  useEffect(() => {
    void useApiKeyStatus.getState().refresh();
  }, []);

  const loadLocalInfo = useCallback(() => {
    call("get_system_info").then(setSystemInfo, () => {});
    void useLocalRuntimeStore.getState().refresh();
  }, []);

  useEffect(() => {
    if (localShown) loadLocalInfo();
  }, [localShown, loadLocalInfo]);

  async function choosePrivate() {
    if (mode === "local" || switching) return;
    setSwitching(true);
    setPrivateRefused(false);
    try {
      const { taken, runtime: status } = await takePrivateMode(call, localModel);
      setRuntime(status);
      if (!taken) {
        setPrivateRefused(true);
        return;
      }
      await refreshSettings();
      loadLocalInfo();
    } catch {
      // The mode stays as it was.
    } finally {
      setSwitching(false);
    }
  }

  async function chooseCloud() {
    setPrivateRefused(false);
    if (mode === "cloud") return;
    try {
      await call("save_setting", { key: "ai_mode", value: "cloud" });
      await refreshSettings();
    } catch {
      // The mode stays as it was.
    }
  }

  return (
    <section className="card settings-card" aria-labelledby="ai-card-title">
      <header className="settings-card__header">
        <h2 id="ai-card-title" className="settings-card__title">AI &amp; Analysis</h2>
        <p className="settings-card__subtitle">Choose how {aiName} processes your data</p>
      </header>

      <div className="mode-tiles" role="group" aria-label={`Choose how ${aiName} processes your data`}>
        <button
          type="button"
          className={`mode-tile${mode === "local" ? " mode-tile--active" : ""}`}
          aria-pressed={mode === "local"}
          disabled={switching}
          onClick={() => void choosePrivate()}
        >
          <span className="mode-tile__icon">{switching ? <Spinner size={18} /> : <Shield size={20} />}</span>
          <span className="mode-tile__name">Private Mode</span>
          <span className="mode-tile__text">On-device AI</span>
        </button>
        <button
          type="button"
          className={`mode-tile${mode === "cloud" ? " mode-tile--active" : ""}`}
          aria-pressed={mode === "cloud"}
          onClick={() => void chooseCloud()}
        >
          <span className="mode-tile__icon"><Cloud size={20} /></span>
          <span className="mode-tile__name">Cloud Mode</span>
          <span className="mode-tile__text">OpenAI or Anthropic API</span>
        </button>
      </div>

      {privateRefused && mode !== "local" ? (
        <ReadinessNote
          readiness={analystReadiness({
            mode: "local", settingsLoaded: true, keyLoaded: true, keyConfigured: false, runtime, starting: false,
            model: answeringModel(localModel), modelName: modelDisplayName(localModel),
          })}
          starting={false}
          onStart={() => {}}
        />
      ) : (
        <AnalystReadinessNote />
      )}

      {mode === "local" && (
        <LocalPanel
          localModel={localModel}
          systemInfo={systemInfo}
          runtime={runtime}
          onModelSaved={async () => {
            await refreshSettings();
            await useLocalRuntimeStore.getState().refresh();
          }}
        />
      )}
      {mode === "cloud" && <CloudPanel keyStatus={keyStatus} aiName={aiName} />}
    </section>
  );
}

function LocalPanel({ localModel, systemInfo, runtime, onModelSaved }: {
  localModel: string | null;
  systemInfo: SystemInfo | null;
  runtime: OllamaStatus | null;
  onModelSaved: () => Promise<void>;
}) {
  const [menuOpen, setMenuOpen] = useState(false);
  // The model that answers is on the server: only then is choosing it again a no-op.
  const answering = answeringModel(localModel);
  const missing = runtime?.running === true && !holdsModel(runtime.models, answering);
  const [download, setDownload] = useState<Download | null>(null);
  const [error, setError] = useState<string | null>(null);
  const menuRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!menuOpen) return;
    const onPointer = (event: MouseEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) setMenuOpen(false);
    };
    document.addEventListener("mousedown", onPointer);
    return () => document.removeEventListener("mousedown", onPointer);
  }, [menuOpen]);

  function choose(model: string) {
    setMenuOpen(false);
    if (model === answering && !missing) return;
    setError(null);
    setDownload({ model, progress: null });
    void startModelDownload(model, downloadDeps, {
      onProgress: (progress) => setDownload({ model, progress }),
      onDone: () => {
        setDownload(null);
        void (async () => {
          await call("save_setting", { key: "local_model", value: model }).catch(() => {});
          await onModelSaved();
        })();
      },
      onError: (text) => {
        setDownload(null);
        setError(text);
      },
    });
  }

  const view = download ? progressView(download.progress) : null;

  return (
    <div className="settings-panel" data-testid="local-panel">
      <div className="active-model">
        <div className="active-model__text">
          <span className="settings-label">Active model</span>
          <strong className="active-model__name">{modelDisplayName(localModel)}</strong>
          <span className="muted">{modelDescription(localModel)}</span>
          {missing && <span className="active-model__missing">Not downloaded yet: choose it under Change Model to download it.</span>}
        </div>
        {!download && (
          <div className="model-menu" ref={menuRef}>
            <button
              type="button"
              className="btn btn--secondary btn--small"
              aria-haspopup="menu"
              aria-expanded={menuOpen}
              onClick={() => setMenuOpen((open) => !open)}
            >
              Change Model <ChevronDown size={14} />
            </button>
            {menuOpen && (
              <div className="model-menu__list" role="menu" aria-label="Models">
                {localModels.map((m) => (
                  <button
                    key={m.id}
                    type="button"
                    role="menuitem"
                    className={`model-menu__item${m.id === answering ? " model-menu__item--active" : ""}`}
                    onClick={() => choose(m.id)}
                  >
                    <span className="model-menu__row">
                      <strong>{m.name}</strong>
                      {m.id === answering && <Check size={14} aria-label="Active" />}
                    </span>
                    <span className="muted">{m.description}</span>
                    <span className="model-menu__meta">
                      <code>{m.id}</code> · {m.note}
                    </span>
                  </button>
                ))}
              </div>
            )}
          </div>
        )}
      </div>

      {view && (
        <div className="download" role="status" aria-label={`Downloading ${modelDisplayName(download!.model)}`}>
          <div className="download__line">
            {view.percent === null && <Spinner size={14} />}
            <span>{view.status}</span>
            {view.percent !== null && <span className="download__percent">{view.percent}%</span>}
          </div>
          {view.percent !== null && (
            <div className="progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={view.percent}>
              <div className="progress__fill" style={{ width: `${view.percent}%` }} />
            </div>
          )}
        </div>
      )}
      {error && <div className="notice notice--error" role="alert">{error}</div>}

      <div className="machine-line">
        {systemInfo && (
          <>
            <span>{formatGigabytes(systemInfo.total_ram_gb)} RAM</span>
            <span>{formatGigabytes(systemInfo.available_disk_gb)} disk available</span>
          </>
        )}
        {runtime?.running && (
          <span className="machine-line__running">
            <span className="dot dot--green" /> Local AI running
          </span>
        )}
      </div>
      <p className="settings-note"><Shield size={14} /> All AI processing happens on this device</p>
    </div>
  );
}

function CloudPanel({ keyStatus, aiName }: { keyStatus: ReturnType<typeof useApiKeyStatus.getState>; aiName: string }) {
  const [provider, setProvider] = useState<Provider>("openai");
  const [key, setKey] = useState("");
  const [showKey, setShowKey] = useState(false);
  const [fieldHidden, setFieldHidden] = useState(false);
  const [verifying, setVerifying] = useState(false);
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);
  // The field and its button go once a key is saved: the focus moves to what
  // the save said rather than dropping to the page.
  const verifiedNote = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (result?.ok) verifiedNote.current?.focus();
  }, [result]);

  // The key goes to, and is kept for, the provider it is saved with.
  const providerLabel = providers.find((p) => p.value === provider)!.label;

  // The stored provider preselects the toggle once the status has been read.
  useEffect(() => setProvider(toggleProvider(keyStatus.provider)), [keyStatus.provider]);

  async function saveAndVerify() {
    const trimmed = key.trim();
    if (!trimmed || verifying) return;
    setVerifying(true);
    setResult(null);
    try {
      const verified = await call("verify_api_key", { provider, key: trimmed });
      await call("save_api_key", { provider, key: trimmed });
      setResult({ ok: true, text: typeof verified === "string" ? verified : "" });
      setKey("");
      setFieldHidden(true);
      // A key the provider has just accepted is refused no more.
      keyStatus.setRefused(false);
      await keyStatus.refresh();
    } catch (reason) {
      setResult({ ok: false, text: providerFailureText(rejectionText(reason, "Verification failed")) });
    } finally {
      setVerifying(false);
    }
  }

  async function remove() {
    try {
      await call("delete_api_key");
    } catch {
      // The status read below shows what is stored.
    }
    setKey("");
    setResult(null);
    setFieldHidden(false);
    await keyStatus.refresh();
  }

  return (
    <div className="settings-panel" data-testid="cloud-panel">
      {keyStatus.configured && (
        <div className="active-key">
          <KeyRound size={16} />
          <span className="settings-label">Active key</span>
          <strong>{activeKeyProviderLabel(keyStatus.provider)}</strong>
          <code className="active-key__masked">{keyStatus.maskedKey}</code>
          <button type="button" className="btn btn--danger btn--small active-key__remove" onClick={() => void remove()}>
            Remove
          </button>
        </div>
      )}

      <div className="settings-field">
        <span className="settings-label" id="provider-label">Provider</span>
        <div className="segmented" role="group" aria-labelledby="provider-label">
          {providers.map((p) => (
            <button
              key={p.value}
              type="button"
              className={`segmented__option${provider === p.value ? " segmented__option--active" : ""}`}
              aria-pressed={provider === p.value}
              onClick={() => setProvider(p.value)}
            >
              {p.label}
            </button>
          ))}
        </div>
      </div>

      {!fieldHidden && (
        // A form, so that Enter in the field saves and verifies as the button does.
        <form
          className="settings-field"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            void saveAndVerify();
          }}
        >
          <label className="settings-label" htmlFor="api-key-input">
            {keyStatus.configured ? "Replace API Key" : "API Key"}
          </label>
          <div className="key-input">
            <input
              id="api-key-input"
              className="input"
              type={showKey ? "text" : "password"}
              autoComplete="off"
              spellCheck={false}
              placeholder={keyPlaceholder(provider)}
              value={key}
              onChange={(e) => {
                setKey(e.target.value);
                setResult(null);
              }}
            />
            <button
              type="button"
              className="btn btn--ghost btn--icon"
              aria-label={showKey ? "Hide API key" : "Show API key"}
              onClick={() => setShowKey((s) => !s)}
            >
              {showKey ? <EyeOff size={16} /> : <Eye size={16} />}
            </button>
          </div>
          <button type="submit" className="btn btn--primary key-input__save" disabled={!key.trim() || verifying}>
            {verifying ? <><Spinner size={14} /> Verifying...</> : "Save & Verify"}
          </button>
        </form>
      )}

      {result && (
        <div
          ref={result.ok ? verifiedNote : undefined}
          tabIndex={result.ok ? -1 : undefined}
          className={`notice notice--${result.ok ? "success" : "error"}`}
          role={result.ok ? "status" : "alert"}
        >
          {result.text}
        </div>
      )}

      <p className="settings-note" data-testid="key-note">
        <KeyRound size={14} /> {cloudKeyText(keyStoreName(navigator.userAgent), providerLabel)}
      </p>
      <div className="privacy-notes">
        <strong>How your data is handled</strong>
        <p data-testid="cloud-sends">{cloudSendsText(aiName, providerLabel)}</p>
        <ProviderPolicies />
      </div>
    </div>
  );
}
