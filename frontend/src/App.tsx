import { productName } from "./appInfo";

export function App() {
  return (
    <main className="splash">
      <img className="splash__logo" src="/vantrel.svg" alt="" width={56} height={56} />
      <h1 className="splash__title">{productName}</h1>
      <p className="splash__tagline">Your business numbers, on your machine, explained.</p>
    </main>
  );
}
