import { providerPolicies } from "./cloudPrivacy";

/** Each provider's word on data sent through its API, with a link to its policy. */
export function ProviderPolicies() {
  return (
    <>
      {providerPolicies.map((p) => (
        <p key={p.provider}>
          {p.text}{" "}
          <a href={p.url} target="_blank" rel="noreferrer">{p.policy}</a>
        </p>
      ))}
    </>
  );
}
